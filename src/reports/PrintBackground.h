#pragma once
// The browser's per-user setting "Print_Background": whether report pages print their
// background colours ("yes") or not.
namespace reports {

bool mustPrintBGColors();            // true only when the setting reads exactly "yes"
void setPrintBGColors(bool flag);    // writes "yes" or "no"

} // namespace reports
