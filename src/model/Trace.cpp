/*
 * Keeps a trace log of procedures starting and finishing, followed by small helpers for file
 * names, amounts, dates and colours, many of which trace themselves. Log lines pass through
 * writeLog, which needs both g_noLog off and an open g_file. The switching functions change these
 * two together, but tracing can be on without a file when opening failed; lines are then dropped
 * and the program carries on.
 */
#include "model/Trace.h"

#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/Folders.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QWidget>

#include <memory>

namespace model {

namespace {

bool g_noLog = true;
std::unique_ptr<QFile> g_file;

const QString kStarting = QStringLiteral("<<<< starting");
const QString kFinished = QStringLiteral(">>>> finished");

} // namespace

// ---- trace log -------------------------------------------------------------------------

void writeLog(const QString& procName, const QString& message)
{
    if (g_noLog)
        return;
    if (!g_file || !g_file->isOpen())
        return;   // no trace file: the line is dropped
    // The line is built whole and written in one call, then flushed so that it is out of QFile's
    // buffer should the program stop abruptly.
    const QByteArray line = (traceLinePrefix() + QStringLiteral("*** ") + procName
                             + QStringLiteral(": ") + message + QLatin1Char('\n'))
                                .toUtf8();
    if (g_file->write(line) == line.size())
        g_file->flush();
}

// The log gets the code and the exception's own text, the user only the text dbFailureText gives.
// An exception that is no DbError is logged with code 0 and shown as Other.
QString dbFailureForUser(const QString& procName, const std::exception& e)
{
    const auto* db = dynamic_cast<const platform::DbError*>(&e);
    writeLog(procName, QStringLiteral("database failure (%1): %2")
                           .arg(db ? db->extendedCode() : 0)
                           .arg(QString::fromUtf8(e.what())));
    return db ? platform::dbFailureText(*db) : platform::dbFailureText(platform::DbFailure::Other);
}

// Fills the caller's procName even with tracing off, since the caller hands the same variable to
// writeLog and endProc later.
void startProc(QString& procName, const QString& name)
{
    procName = name;
    writeLog(procName, kStarting);
}

void startEvent(QString& procName, const QString& name) { startProc(procName, name); }

void endProc(const QString& procName) { writeLog(procName, kFinished); }

bool noLog() { return g_noLog; }

bool traceEnabled() { return !g_noLog; }

QString traceFilePath() { return platform::folders::logDir() + QStringLiteral("dunmar-trace.log"); }

QString traceLinePrefix()
{
    // Built once, as the process id does not change; it tells apart the lines of several processes
    // appending to one file.
    static const QString prefix =
        QStringLiteral("[") + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("] ");
    return prefix;
}

void openLogFile()
{
    closeLogFile();
    const QString dir = platform::folders::logDir();
    if (!platform::folders::ensureDir(dir))
        return;
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Held locally until its permissions are set: each early return destroys and closes it,
    // leaving g_file null.
    auto f = std::make_unique<QFile>(traceFilePath());
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
        return;
    // A file made earlier may be readable by others.
    if (!f->setPermissions(ownerOnly))
        return;
    g_file = std::move(f);
}

void closeLogFile()
{
    if (g_file) {
        g_file->close();
        g_file.reset();
    }
}

// Repeating a call is harmless: an open file is kept, and a call with true tries again to open one
// that is missing.
void setTraceEnabled(bool on)
{
    if (on) {
        if (!g_file)
            openLogFile();
        g_noLog = false;
    } else {
        closeLogFile();
        g_noLog = true;
    }
}

// Returns the new state, which is true even when the file could not be opened.
bool toggleTracing()
{
    if (g_noLog)
        openLogFile();
    else
        closeLogFile();
    g_noLog = !g_noLog;
    return !g_noLog;
}

TracedProc::TracedProc(const QString& name, bool isEvent) : m_exceptions(std::uncaught_exceptions())
{
    if (isEvent)
        startEvent(m_name, name);
    else
        startProc(m_name, name);
}

// Writes no finish line when an exception is leaving the scope, so a start without a finish shows
// where it passed. Counts are compared, not tested for zero, so an object made during unwinding
// still logs its normal end (1 <= 1).
TracedProc::~TracedProc()
{
    if (std::uncaught_exceptions() <= m_exceptions)
        endProc(m_name);
}

// ---- shared procedures -----------------------------------------------------------------

QString getShortFileName(const QString& path)
{
    QString procName;
    startProc(procName, QStringLiteral("getShortFileName"));
    // Drops a dot and three-letter extension: "book.txt" gives "book". A name under four
    // characters stays whole.
    QString name = platform::folders::shortName(path);
    if (name.size() >= 4)
        name.chop(4);
    endProc(procName);
    return name;
}

QString getFileName(const QString& path)
{
    QString procName;
    startProc(procName, QStringLiteral("getFileName"));
    const QString name = path.isEmpty() ? QString() : platform::folders::shortName(path);
    endProc(procName);
    return name;
}

// The factor's sign picks the operation: 100 with 4 gives 400, with -4 gives 25. Zero leaves the
// amount as it is, so nothing is divided by zero.
double reallyConvNum(double amount, double factor)
{
    QString procName;
    startProc(procName, QStringLiteral("reallyConvNum"));
    double result = amount;
    if (factor > 0)
        result = amount * factor;
    else if (factor < 0)
        result = amount / -factor;
    endProc(procName);
    return result;
}

// iLine goes only into the log; it has no part in the result.
double convNum(double amount, qint16 iLine, double convFactor)
{
    QString procName;
    startProc(procName, QStringLiteral("convNum"));
    writeLog(procName, QStringLiteral("iLine=") + QString::number(iLine) + QStringLiteral(",d=")
                           + QString::number(convFactor, 'g', 15));
    const double result = reallyConvNum(amount, convFactor);
    endProc(procName);
    return result;
}

void bringSelfToTop(QWidget* window)
{
    QString procName;
    startProc(procName, QStringLiteral("bringSelfToTop"));
    // Tells only whether a window was given; a null one is skipped and logged as 0.
    int result = 0;
    if (window) {
        window->raise();
        result = 1;
    }
    writeLog(procName, QStringLiteral("SetWindowPos returned ") + QString::number(result));
    writeLog(procName, QStringLiteral("2nd call to SetWindowPos returned ") + QString::number(result));
    endProc(procName);
}

bool isHebrewCol(qint16 col)
{
    return col == model::colDate || col == model::colConfirm || col == model::colDetail
        || col == model::colType;
}

int MyMin(int a, int b)
{
    QString procName;
    startProc(procName, QStringLiteral("MyMin"));
    const int r = a < b ? a : b;
    endProc(procName);
    return r;
}

int MyMax(int a, int b)
{
    QString procName;
    startProc(procName, QStringLiteral("MyMax"));
    const int r = a > b ? a : b;
    endProc(procName);
    return r;
}

QString twoDigits(qint16 n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

// 5 March 2007 gives 05/03/07.
QString formatShortDate(const QDate& d)
{
    return twoDigits(qint16(d.day())) + QLatin1Char('/') + twoDigits(qint16(d.month()))
        + QLatin1Char('/') + twoDigits(qint16(d.year() % 100));
}

QString hexByte(qint16 n)
{
    const QString h = QString::number(n, 16).toUpper();
    return n < 16 ? QStringLiteral("0") + h : h;
}

// Red is the lowest byte and blue the third, so 255 gives "#FF0000". The mask keeps each part
// within the two digits hexByte writes.
QString colorToHTML(qint32 colour)
{
    return QStringLiteral("#") + hexByte(qint16(colour & 0xFF)) + hexByte(qint16((colour >> 8) & 0xFF))
        + hexByte(qint16((colour >> 16) & 0xFF));
}

QString colorToHTML(const QColor& colour)
{
    // Packs the parts in the order the overload above unpacks them; alpha is dropped.
    return colorToHTML(qint32(colour.red() | (colour.green() << 8) | (colour.blue() << 16)));
}

QString formatDateForSQL(const QDate& d)
{
    QString procName;
    startProc(procName, QStringLiteral("formatDateForSQL"));
    QString text;
    // Month comes first, unlike formatShortDate: 5 March 2007 gives #3/5/2007#. An invalid date
    // gives an empty text.
    if (d.isValid())
        text = QStringLiteral("#%1/%2/%3#").arg(d.month()).arg(d.day()).arg(d.year(), 4, 10, QLatin1Char('0'));
    endProc(procName);
    return text;
}

} // namespace model
