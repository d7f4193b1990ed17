#pragma once
// The program's command line: the arguments joined by one blank, read by fixed character
// positions. Empty: the repair run (mode 2). "newT HHHHHHHH HHHHHHHH HHHHHHHH path": a second
// copy (mode 4) of line-dialog type T: 3 for the repair run's bad lines, 0, 1 and 2 for the lines
// a coordination hands over. Everything else is refused.
#include <QString>
#include <QStringList>

namespace startup {

enum class CommandLineKind {
    RepairRun,              // empty: ask for a file
    SecondCopy,             // a valid new0 ... new3 line
    WrongOption,            // does not start with "new": message, then the orderly end
    WrongNewLineDialogType, // "new" with a type other than 0 to 3: message, then the immediate end
    BadSecondCopyLine,      // newT, but too short or with a handle that is not hexadecimal
};

struct CommandLine {
    CommandLineKind kind = CommandLineKind::RepairRun;
    qint32 progMode = 0;            // 2 repair run, 4 second copy, 0 refused before a mode
    qint32 newLineDialogType = 0;
    qint32 parentMessagesHwnd = 0;  // characters 6-13
    qint32 callerTextHwnd = 0;      // characters 15-22
    qint32 callerFocusHwnd = 0;     // characters 24-31, read only when callerTextHwnd is not 0
    bool hasCaller = false;         // callerTextHwnd is not 0 (as an unsigned handle)
    QString commandLineFile;        // character 33 to the end, unchanged
    QString message;                // the message to show when refused
};

// The shortest second-copy line: "newT", three handle fields and one character of path.
inline constexpr int kShortestSecondCopyLine = 33;

// The program's arguments (without the program itself) joined by one blank.
QString joinArguments(const QStringList& arguments);

// A second copy is started with the token of its request as a last argument of its own,
// "--answer=<token>", after the command line. Removes that argument from the list and returns
// the token; empty when there is none.
QString takeAnswerToken(QStringList& arguments);
inline const QString kAnswerTokenArgument = QStringLiteral("--answer=");

// After the token comes the window of the starting copy that the second copy's window belongs
// to, "--owner=HHHHHHHH" (its desktop window id, eight hexadecimal digits; zeros when it has
// none). Removes that argument from the list and returns the id; 0 when there is none or it is
// not eight hexadecimal digits.
quint32 takeOwnerWindow(QStringList& arguments);
inline const QString kOwnerWindowArgument = QStringLiteral("--owner=");

// Reads a command line by its fixed positions.
CommandLine parseCommandLine(const QString& theCommand);

// An eight-character field of hexadecimal digits as a 32-bit signed number (the highest bit
// set reads negative); *ok is false when the field is not eight hexadecimal digits.
qint32 readHandleField(const QString& field, bool* ok);

} // namespace startup
