#pragma once
// Copies of this program that a window starts to show what lies behind a number (the `detail`
// and `merged` command lines) and that answer through the window's txtMessage.
//
// This edition refuses those command lines, so such a copy ends at once without an answer. The
// caller learns when the copy has ended, whatever ended it, and treats an end without a reply
// word as "nochange": no window waits for an answer that cannot come.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace shell {

// The `detail` command line: "detail", the asking window's txtMessage handle (eight hexadecimal
// digits), the detail style, the date (dd/mm/yyyy), the conversion factor with four decimals and
// the file's full path.
QStringList detailCommandLine(quint32 txtMessageHandle, int style, const QDate& date,
                              double factor, const QString& filePath);

// Starts program (this program's own file, or a stand-in a test names) with args. ended is
// called, in context's thread, once the copy has ended (or at once, queued, when it could not
// be started); nothing is called after context is gone. False when it could not be started.
bool startProgramCopy(const QString& program, const QStringList& args, QObject* context,
                      std::function<void()> ended);

} // namespace shell