// The bank and account of the open file, and the intake of the account's bank rows.
#include "coordination/BankList.h"
#include "coordination/Coordination.h"
#include "coordination/frmSelectAccount.h"
#include "model/Trace.h"
#include "model/WorkingTables.h"
#include "platform/FileLock.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"
#include "model/Formats.h"

#include <QLabel>

namespace coordination {

using model::TracedProc;

namespace {
const QString kNone = QStringLiteral("(none)");

// The bank's account numbers trimmed, each once, in the order read: an account the bank wrote
// with and without blanks around it is one account.
QStringList distinctAccounts(const QStringList& read)
{
    QStringList out;
    for (const QString& a : read)
        if (!out.contains(a.trimmed()))
            out << a.trimmed();
    return out;
}
} // namespace

void Coordination::handleBankInfo()
{
    w.handleBankInfo();
    // A stored index outside the list reaches no path, command line or table: the file counts
    // as not bound.
    if (!isValidBankIndex(w.iBank)) {
        w.iBank = -1;
        w.isDemoBank = false;
    }
    w.state.selectedAccount = w.accountNum.trimmed();
    if (!w.isDemoBank)
        setBankInfoLabelCaption();
}

void Coordination::setBankInfoLabelCaption()
{
    if (w.iBank == -1) {
        w.lblBankInfo->setText(QString());
        return;
    }
    QString caption = bankName(w.iBank) + QStringLiteral("   ");
    const QString account = w.state.selectedAccount.trimmed();
    if (account != kNone)
        caption += QLatin1Char(' ') + account;
    w.lblBankInfo->setText(caption);
}

bool Coordination::resetBankInfo()
{
    TracedProc p(QStringLiteral("resetBankInfo"));
    w.iBank = -1;
    w.isDemoBank = false;
    w.state.selectedAccount = kNone;
    w.accountNum = kNone;
    setBankInfoLabelCaption();
    platform::Connection& cn = *w.state.cn;
    // A file never bound has neither field: there is nothing to undo in it.
    const QString defaults = QStringLiteral("Defaults");
    if (!cn.columnExists(defaults, QStringLiteral("iBank"))
        || !cn.columnExists(defaults, QStringLiteral("AccountNum")))
        return true;
    try {
        platform::Connection::Transaction t(cn);
        cn.execute(QStringLiteral("UPDATE Defaults SET iBank=0"));
        cn.execute(QStringLiteral("UPDATE Defaults SET AccountNum=?"), {kNone});
        t.commit();
    } catch (const platform::DbError& e) {
        p.log(e.message());
        handleBankInfo();   // the file keeps its binding: so does the window
        return false;
    }
    return true;
}

void Coordination::mnuResetBankData_Click()
{
    TracedProc p(QStringLiteral("mnuResetBankData_Click"), true);
    if (resetBankInfo()) {
        platform::msgBox(QStringLiteral("נתוני החשבון אופסו"));
        return;
    }
    platform::msgBox(QStringLiteral("לא ניתן לשמור את השינוי בקובץ. נתוני החשבון לא אופסו"),
                     platform::MsgButtons::OK, platform::MsgIcon::Critical);
}

QString Coordination::askAccount(const QStringList& accounts, const QString& text)
{
    return m_selectAccount->choose(text, accounts);
}

void Coordination::storeAccount(const QString& account)
{
    TracedProc p(QStringLiteral("storeAccount"));
    w.state.selectedAccount = account;
    w.accountNum = account;
    try {
        // Stored with the bank it was found in: a file whose bank was picked on the bank menu
        // page is bound to that bank too.
        if (w.isDemoBank || !isValidBankIndex(w.iBank))
            w.state.cn->execute(QStringLiteral("UPDATE Defaults SET AccountNum=?"), {account});
        else
            w.state.cn->execute(QStringLiteral("UPDATE Defaults SET iBank=?, AccountNum=?"),
                                {w.iBank + 1, account});
    } catch (const platform::DbError& e) {
        p.log(e.message());
    }
    setBankInfoLabelCaption();
}

void Coordination::bindAccount(const QString& account)
{
    TracedProc p(QStringLiteral("bindAccount"));
    platform::Connection& cn = *w.state.cn;
    for (const char* add : {"ALTER TABLE Defaults ADD iBank INTEGER",
                            "ALTER TABLE Defaults ADD AccountNum CHARACTER(50)"}) {
        try {
            cn.execute(QString::fromLatin1(add));
        } catch (const platform::DbError& e) {
            p.log(e.message());   // the fields exist already
            break;
        }
    }
    w.state.selectedAccount = account;
    w.accountNum = account;
    if (w.isDemoBank) {
        setBankInfoLabelCaption();
        return;
    }
    try {
        platform::Connection::Transaction t(cn);
        cn.execute(QStringLiteral("UPDATE Defaults SET iBank=?, AccountNum=?"),
                   {w.iBank + 1, account});
        t.commit();
    } catch (const platform::DbError& e) {
        p.log(e.message());
    }
    setBankInfoLabelCaption();
}

void Coordination::abandonIntake()
{
    w.closeCnNew();
    okFile();
    switchReallyToFullScreen();
}

void Coordination::processDownloadedData()
{
    TracedProc p(QStringLiteral("processDownloadedData"));
    if (w.startedByCaller) {
        w.sendStatusToCaller(QStringLiteral("unload"));
        w.endProcess(int(model::ExitStatus::Done));
        return;
    }
    auto& g = w.grid;
    g.balancesMatched = false;
    g.iBankRowAboveRed = -1;
    g.balancingLineID = -1;
    const int bank = w.isDemoBank ? kDemoBank : w.iBank;
    if (!isValidBankIndex(bank)) {
        abandonIntake();
        return;
    }
    const QString fileName = w.lblFileName->text().trimmed();
    BankRows rows;
    try {
        w.connections.openCnNew(w.iBank);
        platform::Connection& bankDb = *w.cnNew;
        // Rows of the account without a date, or with amounts that are no numbers or beyond what
        // the program keeps, would be shown and linked as empty dates and wrong amounts: the
        // account's rows are refused before the account is bound or anything else is written.
        // One read gives the rows and the first row refused.
        const auto refusedRows = [&](const QString& account) {
            AccountRead read = readAccount(bankDb, bank, account);
            const auto& bad = read.bad;
            if (!bad) {
                rows = std::move(read.rows);
                return false;
            }
            p.log(QStringLiteral("bank row refused: account ") + bad->accountNum + QStringLiteral(", row ")
                  + QString::number(bad->row));
            platform::msgBox(badBankRowMessage(*bad), platform::MsgButtons::OK,
                             platform::MsgIcon::Exclamation, QStringLiteral("דונמר"), false, &w);
            abandonIntake();
            return true;
        };
        const QStringList accounts = distinctAccounts(readAccounts(bankDb, bank));
        if (w.state.selectedAccount.trimmed() == kNone || w.state.selectedAccount.trimmed().isEmpty()) {
            QString chosen;
            if (accounts.isEmpty()) {
                platform::msgBox(QStringLiteral(".לא נמצאו חשבונות"), platform::MsgButtons::OK,
                                 platform::MsgIcon::Exclamation, QStringLiteral("דונמר"), false, &w);
            } else if (accounts.size() == 1) {
                if (platform::msgBox(QStringLiteral("נמצא חשבון אחד:\n") + model::ltrText(accounts.first())
                                         + QStringLiteral("\nהאם ברצונך לשייך את '") + model::ltrText(fileName)
                                         + QStringLiteral("' לחשבון זה?"),
                                     platform::MsgButtons::YesNo, platform::MsgIcon::Question,
                                     QStringLiteral("דונמר"), true, &w)
                    == platform::MsgResult::Yes)
                    chosen = accounts.first();
            } else {
                chosen = askAccount(accounts, QStringLiteral("נמצאו ") + QString::number(accounts.size())
                                                  + QStringLiteral(" חשבונות.\nלאיזה מהם ברצונך לשייך את '")
                                                  + model::ltrText(fileName) + QStringLiteral("'?"));
            }
            if (chosen.trimmed().isEmpty()) {
                abandonIntake();
                return;
            }
            if (refusedRows(chosen))
                return;
            bindAccount(chosen);
        } else if (const auto renamed = renamedAccount(bankDb, w.state.selectedAccount)) {
            if (refusedRows(*renamed))
                return;
            storeAccount(*renamed);
        } else if (refusedRows(w.state.selectedAccount)) {
            return;
        }
        if (rows.isEmpty()) {
            if (accounts.isEmpty()) {
                platform::msgBox(QStringLiteral("לא נמצאו חשבונות"), platform::MsgButtons::OK,
                                 platform::MsgIcon::Exclamation, QStringLiteral("דונמר"), false, &w);
                abandonIntake();
                return;
            }
            w.state.selectedAccount = kNone;
            const QString chosen = askAccount(
                accounts, QStringLiteral("החשבון ששויך לדונמר לא נמצא, או שלא נמצאו תנועות בתשעים "
                                         "הימים האחרונים.")
                              + QStringLiteral("נא שייך מחדש את חשבון הבנק לדונמר או לחץ לביטול ההתאמה."));
            if (chosen.trimmed().isEmpty()) {
                abandonIntake();
                return;
            }
            if (refusedRows(chosen))
                return;
            storeAccount(chosen);
        }
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("the bank data could not be read: ") + e.message());
        w.closeCnNew();
        handleUpdateFailure(false);
        return;
    }
    w.grid.rowLinks.clear();
    fillBankGrid(std::move(rows));
    w.lblBankInfo->show();
    w.msfgBank->show();
    if (w.isDemoBank)
        setBankInfoLabelCaption();
    doSplitScreen();
    compareBalances();
}

QString Coordination::lockFileForCoordination(bool take)
{
    auto& g = w.grid;
    const QString& path = w.state.currentFilePath;
    using platform::FileLock;
    if (!g.fileLock)
        g.fileLock = std::make_unique<FileLock>(path, FileLock::Range::Open, FileLock::Mode::Shared);
    if (const auto refusal = platform::openLockRefusal(*g.fileLock, path))
        return platform::dbFailureText(*refusal);
    if (!g.fileLock->held()) {
        // A file system without such locks: the commit's own check guards the lines.
        model::writeLog(QStringLiteral("lockFileForCoordination"), QStringLiteral("no lock: ") + g.fileLock->problem());
        return {};
    }
    // Exclusive only while no other run has the file open; a mere check asks without taking.
    const FileLock::State exclusive =
        take ? g.fileLock->change(FileLock::Mode::Exclusive) : g.fileLock->wouldChange(FileLock::Mode::Exclusive);
    switch (exclusive) {
    case FileLock::State::Held:
        break;
    case FileLock::State::NotWritable:
        return platform::dbFailureText(platform::DbFailure::NotWritableByUser);
    case FileLock::State::HeldElsewhere:
        return platform::dbFailureText(platform::DbFailure::OpenElsewhere);
    case FileLock::State::NoLocks:
    case FileLock::State::Unavailable:
        // The lock went away with its file system: the commit's own check guards the lines.
        model::writeLog(QStringLiteral("lockFileForCoordination"), QStringLiteral("no lock: ") + g.fileLock->problem());
        return {};
    }
    if (!take)
        return {};
    g.coordinatingLock = std::make_unique<FileLock>(path, FileLock::Range::Coordinating, FileLock::Mode::Exclusive);
    return {};
}

bool Coordination::mayMakeWorkingTables(bool take)
{
    TracedProc p(QStringLiteral("mayMakeWorkingTables"));
    QString why;
    try {
        w.reopenCon();
        if (const auto own = model::foreignWorkingName(*w.state.cn))
            why = model::foreignWorkingNameText(*own);
    } catch (const platform::DbError& e) {
        // The coordination's own statements meet the file's trouble and say it.
        p.log(QStringLiteral("the names cannot be read: ") + e.message());
    }
    if (why.isEmpty())
        why = lockFileForCoordination(take);
    if (why.isEmpty())
        return true;
    p.log(QStringLiteral("refused: ") + why);
    platform::msgBox(QStringLiteral("לא ניתן היה להתחיל את ההתאמה, והקובץ לא שונה.\r\n") + why + QLatin1Char('.'),
                     platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("דונמר"), true, &w);
    return false;
}

QString Coordination::workingTablesTrouble()
{
    try {
        if (!w.state.cn || !w.state.cn->isOpen())
            return {};
        platform::Connection& cn = *w.state.cn;
        if (const auto own = model::foreignWorkingName(cn))
            return model::foreignWorkingNameText(*own);
        if (w.grid.workingTablesMade && !model::workingCopies(cn).contains(model::kWorkingLines, Qt::CaseInsensitive))
            return model::workingCopyGoneText();
    } catch (const platform::DbError& e) {
        model::writeLog(QStringLiteral("workingTablesTrouble"), e.message());
    }
    return {};
}

bool Coordination::createTempTable()
{
    TracedProc p(QStringLiteral("createTempTable"));
    if (!mayMakeWorkingTables(true)) {
        w.sendStatusToCaller(QStringLiteral("problem"));
        return false;
    }
    try {
        // The copy counts on where the lines table counted, where the file keeps such a count:
        // new lines of the copy take ids above every id the lines table gave.
        // The copy and the fingerprint of the lines it was made from, in one transaction: the
        // commit finds by it whether another program changed the lines meanwhile.
        platform::Connection& cn = *w.state.cn;
        platform::Connection::Transaction t(cn);
        cn.copyTable(QStringLiteral("dunmar"), model::kWorkingLines);
        w.grid.linesFingerprint = model::linesFingerprint(cn);
        t.commit();
        w.grid.workingTablesMade = true;
    } catch (const platform::DbError& e) {
        // Nothing of the coordination works without its copy: it ends here, the file as it was,
        // and open to other runs again.
        if (!w.grid.workingTablesMade) {
            w.grid.coordinatingLock.reset();
            if (w.grid.fileLock)
                w.grid.fileLock->change(platform::FileLock::Mode::Shared);
        }
        reportCoordinationError(p.name(), QStringLiteral("לא ניתן היה להתחיל את ההתאמה, והקובץ לא שונה."), e);
        w.sendStatusToCaller(QStringLiteral("problem"));
        return false;
    }
    w.grid.tableName = model::kWorkingLines;
    w.cmdRefresh_Click();
    return true;
}

} // namespace coordination
