#pragma once
// The main window's database connections: the open cash-flow file (`cn`, in MainPublicState)
// and the bank-data file (`cnNew`), with their open flags, and the traced way to run one
// statement on the open file. No procedure here catches a database error: a DbError reaches the
// caller, which decides what the user sees.
#include "model/MainPublicState.h"
#include "platform/Connection.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace shell {

class Connections {
public:
    // Sets the file-name label's caption and the window caption.
    using CaptionSetter = std::function<void(const QString& label, const QString& caption)>;

    explicit Connections(MainPublicState& state);

    // ---- state ---------------------------------------------------------------------------
    bool isCnOpen = false;
    std::shared_ptr<platform::Connection> cnNew = std::make_shared<platform::Connection>();
    bool isCnNewOpen = false;
    QString cnNewPath;            // the bank-data file openCnNew last opened; "" until then
    bool isDemoBank = false;

    // ---- procedures ----------------------------------------------------------------------
    // Makes `path` the current file (chosenFilePath in mode 2, commandLineFile in mode 4),
    // sets the captions ("shop   " and "דונמר - shop" for …/shop.cfx), opens cn on it. The
    // file's full check runs beside the load's reads: the load waits for it
    // (platform::Connection::awaitCheck) before it says, hands on or writes anything.
    void OpenCon(const QString& path, const CaptionSetter& setCaptions = {});
    void closeCn();                 // only when isCnOpen
    void reopenCon();               // only when !isCnOpen: the same currentFilePath again
    // Opens the bank-data file of bank iBank (or the demonstration file) when it is not open.
    void openCnNew(qint32 iBank);
    void closeCnNew();              // only when isCnNewOpen
    // Runs one statement on cn between the two trace lines; returns the rows changed.
    int executeSQL(const QString& procName, const QString& sql, const QVariantList& params = {});
    // Deletes the bank-data file unless simulating or the demonstration file was used;
    // true when a file was deleted.
    bool killDB(bool simulate);
    // Writes the message to the trace log; the font and colours are accepted for the callers.
    static void DBMsgBox(const QString& procName, const QString& message, int fontSize = 0,
                         const QString& textColor = {}, const QString& backColor = {});

    // demo.mdb in the program folder, or the bank's file (bankDataFileName) in the private
    // folder of the mailboxes; "" when that folder is not safe to use.
    QString bankDataPath(qint32 iBank) const;
    // The name of the file the agent writes a bank's rows into: bankdata<iBank>.db.
    static QString bankDataFileName(qint32 iBank);

    // Tells the user that the file cannot be opened, and why: "לא ניתן לפתוח את הקובץ PATH"
    // and the sentence of the failure.
    static void sayCannotOpen(const QString& path, platform::DbFailure failure);

    // The window caption for a file: "דונמר - " and the file's short name.
    static QString windowCaption(const QString& path);

private:
    MainPublicState& m_state;
};

// The value of one key of the parameters database (DunmarParams.mdb in the system folder,
// table PARAMETER(PARAMETER, T)). A missing file, table, row or a Null value is no value.
std::optional<QString> readParameter(const QString& key);
// The same from a parameters database at another path.
std::optional<QString> readParameterFrom(const QString& path, const QString& key);
QString parametersFilePath();

} // namespace shell