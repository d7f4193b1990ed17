/*
 * Keeps two database connections, each with a flag that is changed only after the open or close
 * call has returned, so a DbError thrown by that call leaves the flag as it was. OpenCon records
 * the current path that reopenCon needs after a closeCn, and openCnNew records the path that
 * killDB later deletes. The main connection lives in the MainPublicState shared with the owner,
 * the bank-data one in this object. The parameter readers at the end use neither: they open a
 * connection of their own and turn a DbError into no value.
 */
#include "shell/Connections.h"

#include "platform/Folders.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "model/Trace.h"
#include "model/Formats.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

namespace shell {

using model::endProc;
using model::startProc;
using model::writeLog;

namespace {

QString flagText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

// Only a reference is kept, so state must outlive this object.
Connections::Connections(MainPublicState& state) : m_state(state) {}

QString Connections::windowCaption(const QString& path)
{
    return QStringLiteral("דונמר - ") + model::getShortFileName(path);
}

void Connections::OpenCon(const QString& path, const CaptionSetter& setCaptions)
{
    QString procName;
    startProc(procName, QStringLiteral("OpenCon"));
    writeLog(procName, QStringLiteral("progMode=") + QString::number(m_state.progMode));
    // Set before the open, so a file that fails to open is still the current one and reopenCon
    // would try it again.
    m_state.currentFilePath = path;
    const QString label = model::getShortFileName(path) + QStringLiteral("   ");
    // The label keeps its three trailing spaces; trimmed() drops them for the window caption.
    if (setCaptions)
        setCaptions(label, QStringLiteral("דונמר - ") + label.trimmed());
    if (!m_state.cn)
        m_state.cn = std::make_shared<platform::Connection>();
    m_state.cn->openUserFile(path, platform::Connection::Access::ReadWrite,
                             platform::Connection::Check::WhileReading);
    isCnOpen = true;
    endProc(procName);
}

void Connections::sayCannotOpen(const QString& path, platform::DbFailure failure)
{
    platform::msgBox(QStringLiteral("לא ניתן לפתוח את הקובץ ") + model::ltrText(path) + QLatin1Char('\n')
                         + platform::dbFailureText(failure) + QLatin1Char('.'),
                     platform::MsgButtons::OK, platform::MsgIcon::Exclamation, platform::errorTitle, true);
}

void Connections::closeCn()
{
    QString procName;
    startProc(procName, QStringLiteral("closeCn"));
    writeLog(procName, QStringLiteral("isCnOpen=") + flagText(isCnOpen));
    if (isCnOpen) {
        writeLog(procName, QStringLiteral("going to close cn"));
        // The connection object is closed but not released, so reopenCon opens the same one again.
        if (m_state.cn)
            m_state.cn->close();
        writeLog(procName, QStringLiteral("closed cn"));
        isCnOpen = false;
    }
    endProc(procName);
}

void Connections::reopenCon()
{
    QString procName;
    startProc(procName, QStringLiteral("reopenCon"));
    writeLog(procName, QStringLiteral("isCnOpen=") + flagText(isCnOpen));
    if (!isCnOpen) {
        writeLog(procName, QStringLiteral("going to reopen cn"));
        if (!m_state.cn)
            m_state.cn = std::make_shared<platform::Connection>();
        // With no path recorded the error is thrown before isCnOpen is touched, so the connection
        // still counts as closed.
        if (m_state.currentFilePath.isEmpty())
            throw platform::DbError(QStringLiteral("No file to reopen"));
        m_state.cn->openUserFile(m_state.currentFilePath);
        writeLog(procName, QStringLiteral("reopened cn"));
        isCnOpen = true;
    }
    endProc(procName);
}

QString Connections::bankDataPath(qint32 iBank) const
{
    // The demonstration file is the same for every iBank. No separator is added here, unlike
    // below, so programDir() has to end with one.
    if (isDemoBank)
        return platform::folders::programDir() + QStringLiteral("demo.mdb");
    // The agent's file lives in the program's private folder, never under a fixed name in the
    // shared temp folder; no file when that folder is not safe to use.
    const QString folder = platform::Mailbox::folder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + bankDataFileName(iBank);
}

QString Connections::bankDataFileName(qint32 iBank)
{
    // Bank 12 gives "bankdata12.db".
    return QStringLiteral("bankdata") + QString::number(iBank) + QStringLiteral(".db");
}

void Connections::openCnNew(qint32 iBank)
{
    QString procName;
    startProc(procName, QStringLiteral("openCnNew"));
    writeLog(procName, QStringLiteral("isCnNewOpen=") + flagText(isCnNewOpen));
    // While a bank-data file is open, iBank is ignored: a call for bank 12 with bank 10 open stays
    // on bank 10's file. Call closeCnNew first to change banks.
    if (!isCnNewOpen) {
        writeLog(procName, QStringLiteral("going to open cnNew"));
        // Recorded before the open, so killDB can find the file even when opening it throws.
        cnNewPath = bankDataPath(iBank);
        if (!cnNew)
            cnNew = std::make_shared<platform::Connection>();
        cnNew->open(cnNewPath);
        writeLog(procName, QStringLiteral("opened cnNew"));
        isCnNewOpen = true;
    }
    endProc(procName);
}

void Connections::closeCnNew()
{
    QString procName;
    startProc(procName, QStringLiteral("closeCnNew"));
    writeLog(procName, QStringLiteral("isCnNewOpen=") + flagText(isCnNewOpen));
    if (isCnNewOpen) {
        writeLog(procName, QStringLiteral("going to close cnNew"));
        if (cnNew)
            cnNew->close();
        writeLog(procName, QStringLiteral("closed cnNew"));
        isCnNewOpen = false;
    }
    endProc(procName);
}

int Connections::executeSQL(const QString& procName, const QString& sql, const QVariantList& params)
{
    // The statement only: its bound values (amounts, references, passwords) are never traced.
    writeLog(procName, QStringLiteral("going to execute: -->") + sql + QStringLiteral("<--"));
    if (!m_state.cn)
        throw platform::DbError(QStringLiteral("The database is not open"));
    const int changed = m_state.cn->execute(sql, params);
    // Reached only when execute did not throw: a "going to execute" line without its "done
    // executing" line marks a statement that failed.
    writeLog(procName, QStringLiteral("done executing: -->") + sql + QStringLiteral("<--"));
    return changed;
}

bool Connections::killDB(bool simulate)
{
    QString procName;
    startProc(procName, QStringLiteral("killDB"));
    bool killed = false;
    // isDemoBank must still hold the value it had when openCnNew ran, because cnNewPath may name
    // demo.mdb itself and this test is what keeps it from being deleted. After a deletion
    // cnNewPath stays set, but the existence test makes a second call return false.
    if (!simulate && !isDemoBank && !cnNewPath.isEmpty() && QFile::exists(cnNewPath)) {
        // an open connection would keep writing into the deleted file
        closeCnNew();
        writeLog(procName, QStringLiteral("going to kill: -->") + cnNewPath + QStringLiteral("<--"));
        killed = QFile::remove(cnNewPath);
        if (killed)
            writeLog(procName, QStringLiteral("killed it"));
    }
    endProc(procName);
    return killed;
}

void Connections::DBMsgBox(const QString& procName, const QString& message, int, const QString&,
                           const QString&)
{
    writeLog(procName, message);
}

QString parametersFilePath()
{
    return platform::folders::systemDir() + QStringLiteral("DunmarParams.mdb");
}

std::optional<QString> readParameter(const QString& key)
{
    return readParameterFrom(parametersFilePath(), key);
}

std::optional<QString> readParameterFrom(const QString& path, const QString& key)
{
    if (!QFile::exists(path))
        return std::nullopt;
    try {
        platform::Connection c;
        c.open(path);
        // The key is bound, not pasted into the SQL, and NOCASE ignores the case of ASCII letters
        // only.
        const QVariant v = c.scalar(
            QStringLiteral("SELECT T FROM PARAMETER WHERE PARAMETER = ? COLLATE NOCASE"), {key});
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toString();
    } catch (const platform::DbError&) {
        // A damaged or unreadable database looks to the caller just like an absent key.
        return std::nullopt;
    }
}

} // namespace shell
