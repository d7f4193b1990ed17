#pragma once
// The pages the program writes for its own windows (report pages and lists in its private temp
// folder): written whole or not at all, and, where one could not be written, the window says so
// in place of the page, never showing a page left from before, or a part of one, as if it were
// the page asked for.
#include "platform/Lifetime.h"
#include "platform/WholeFile.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWebEngineView;

namespace shell {

// Writes html as the page at path (UTF-8), whole or not at all. When it could not be written, the
// trace gets the system's own words, under proc, and the failure is returned.
std::optional<platform::FileWriteFailure> writeWindowPage(const QString& path, const QString& html,
                                                          const QString& proc);

// What the window says of a page of its own that could not be written: "the report's page could
// not be written" and the system's reason, in Hebrew.
QString pageNotWrittenText(const platform::FileWriteFailure& failure);

// Shows that text in each of views, in place of whatever page it showed or was still loading,
// and then, from the event loop, calls shown while life lasts (the window tells the user there):
// once every view shows the text, so that no page of before stands beside a message that says
// there is no report, nor arrives after it. A view that has not shown it within a few seconds
// holds shown back no longer.
void showPageNotWritten(const QList<QWebEngineView*>& views, const platform::FileWriteFailure& failure,
                        const platform::Lifetime& life, std::function<void()> shown);

} // namespace shell
