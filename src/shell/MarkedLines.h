#pragma once
// The lines the user marked (paintedIDs), unmarked one by one through the grid's toggle: each
// becomes the current row of msfgMain and togglePaint(true) takes its mark away. Ids of lines
// no longer in the grid are skipped.
#include <functional>

class frmMain;

namespace shell {

void unpaintMarkedLines(frmMain& w, const std::function<void(bool isConfirmed)>& togglePaint);

} // namespace shell