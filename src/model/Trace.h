#pragma once
// The trace log and the small procedures every window shares.
//
// A trace line reads "*** " + procedure + ": " + message, after traceLinePrefix() (the process
// id: both copies of the program trace into one file). Tracing is off until start-up has read
// the settings (setTraceEnabled); while it is off, writeLog returns after one test. Lines go to
// traceFilePath() in the log folder, appended, one per line; the file is readable by its owner
// only. A line that cannot be written is dropped and the caller goes on.
//
// The trace holds no user data: never trace a password, an amount, a reference or a value bound
// to a statement; callers must not pass them as a message.
#include <QDate>
#include <QString>

#include <exception>

class QColor;
class QWidget;

namespace model {

// ---- trace log -------------------------------------------------------------------------

// The traced procedure's name goes into its own local procName, then the entry line.
void startProc(QString& procName, const QString& name);
void startEvent(QString& procName, const QString& name);   // the same, for event handlers
void endProc(const QString& procName);                      // the exit line
void writeLog(const QString& procName, const QString& message);

// true while tracing is off (the start value)
bool noLog();
// Start-up passes the settings' debug value ("0" = off); the menu command calls toggleTracing.
// Turning tracing on opens the trace file (creating the log folder), turning it off closes it.
void setTraceEnabled(bool on);
bool traceEnabled();
// The menu command: turns tracing on when off and off when on; returns the new state (the
// check mark of the menu item).
bool toggleTracing();
void openLogFile();
void closeLogFile();
// "dunmar-trace.log" in platform::folders::logDir()
QString traceFilePath();
// What starts every line: "[" + the process id + "] ".
QString traceLinePrefix();

// Entry line at construction, exit line when the procedure returns normally (not when an
// exception leaves it, as a procedure that fails writes no exit line).
class TracedProc {
public:
    explicit TracedProc(const QString& name, bool isEvent = false);
    ~TracedProc();
    const QString& name() const { return m_name; }
    void log(const QString& message) const { writeLog(m_name, message); }
    TracedProc(const TracedProc&) = delete;
    TracedProc& operator=(const TracedProc&) = delete;

private:
    QString m_name;
    int m_exceptions;
};

// What the user is told of a failure of the database (platform::dbFailureText): SQLite's own
// text and the statement are traced under procName, and only the Hebrew sentence comes back.
// Another exception reads as a failure of no known kind.
QString dbFailureForUser(const QString& procName, const std::exception& e);

// ---- shared procedures -----------------------------------------------------------------

// The file name after the last separator ('/' or '\'), without its last four characters
// ("/data/shop.cfx" -> "shop"). A name shorter than four characters comes back whole.
QString getShortFileName(const QString& path);
// The file name after the last separator; "" for "".
QString getFileName(const QString& path);
// factor 0: unchanged; above 0: times factor; below 0: divided by |factor|.
// An amount in agorot is converted the same way, exactly, by ConversionFactor (model/AgorotSum.h).
double reallyConvNum(double amount, double factor);
// reallyConvNum with the main window's convFactor, tracing "iLine=<i>,d=<factor>".
double convNum(double amount, qint16 iLine, double convFactor);
// Brings the window to the top of the others without activating it.
void bringSelfToTop(QWidget* window);
// The main grid's columns edited with the Hebrew keyboard layout (date, confirm, detail, type).
bool isHebrewCol(qint16 col);
// The smaller and the larger of two numbers; row numbers of a large file pass through them, so
// they take whole ints.
int MyMin(int a, int b);
int MyMax(int a, int b);
// "0" + n below 10: 7 -> "07"
QString twoDigits(qint16 n);
// dd/mm/yy: 5 March 1999 -> "05/03/99"
QString formatShortDate(const QDate& d);
// upper-case two-digit hexadecimal: 10 -> "0A"
QString hexByte(qint16 n);
// red in the low byte, green, blue: 255 -> "#FF0000"
QString colorToHTML(qint32 colour);
QString colorToHTML(const QColor& colour);
// The date as month/day/year between hashes, month first whatever the locale:
// 5 March 1999 -> "#3/5/1999#". Statements bind dates as values; this text is what traces and
// messages show of a date in a statement.
QString formatDateForSQL(const QDate& d);

} // namespace model