// The ways the program ends: the command-line refusals, the close request, the Close button and
// menu with their checks, the second copy's shut-down, and the settings read at start.
#include "support/ChildProcess.h"
#include "support/TestEnv.h"
#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "shell/KeyboardLayouts.h"
#include "startup/Shutdown.h"
#include "shell/WheelService.h"
#include "startup/StartupController.h"
#include "shell/frmMessages.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QProcessEnvironment>

#include <optional>

using platform::MsgResult;

namespace {

// Takes the place of the window's way of ending the process, so a test outlives the program's end
// and can look at what it left. An empty code means the program has not ended; a second end would
// overwrite the first code. The lambda holds this object's address, so an Ended must not be copied
// or moved while the window can still call it. The tests build it after installStartupAndShutdown
// and before any step that may end the program.
struct Ended {
    std::optional<int> code;
    explicit Ended(frmMain& w) { w.endProcess = [this](int c) { code = c; }; }
};

// The program's settings file with that text; a null text writes none.
bool writeIni(const testsupport::TestEnv& env, const QString& text)
{
    // Null and empty differ here: QString() leaves the folder without a settings file, while ""
    // would create an empty one.
    if (text.isNull())
        return true;
    QFile f(env.ini());
    // The count is of UTF-8 bytes, not of QString characters, so text beyond ASCII compares
    // correctly too.
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// Makes a one-byte file, or cuts an existing one down to that byte. A failed open is passed over
// in silence and shows only in the caller's later checks.
void touch(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
}

} // namespace

// Except for mailboxesRemovedOnTheWayOut, which starts the real program, the tests drive an
// frmMain inside the test process. Each data row builds its own window or process and its own
// files, so no test relies on what another left behind.
class tst_shutdown : public QObject {
    Q_OBJECT
private slots:
    void refusedCommandLines_data();
    void refusedCommandLines();
    void mailboxesRemovedOnTheWayOut_data();
    void mailboxesRemovedOnTheWayOut();
    void secondCopyStartsAndKeepsItsTables();
    void secondCopyInCallerFolder_data();
    void secondCopyInCallerFolder();
    void closeChecks_data();
    void closeChecks();
    void closeKeepsTheTypedCell_data();
    void closeKeepsTheTypedCell();
    void closeDuringCoordination_data();
    void closeDuringCoordination();
    void settingsAtStart_data();
    void settingsAtStart();
    void developerMarker_data();
    void developerMarker();
    void bankSettingsOfTheFile_data();
    void bankSettingsOfTheFile();
};

void tst_shutdown::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    // A "*" accepts any one message that is not empty; other text must occur somewhere in the
    // message shown.
    QTest::addColumn<QString>("message");   // "" : the copy ends with nothing shown
    QTest::addColumn<bool>("orderly");   // the shut-down steps ran (settings written)
    QTest::newRow("upper-case word") << QStringList{"NEW3", "0000ABCD", "00000000", "00000000", "/x.cfx"}
                                     << "wrong option" << true;
    QTest::newRow("too short for a word") << QStringList{"ne"} << "wrong option" << true;
    // Only the program writes second copies' command lines: a forged type is not answered.
    QTest::newRow("type 4") << QStringList{"new4 0000ABCD 00000000 00000000 /x.cfx"}
                            << "" << false;
    QTest::newRow("new3 too short") << QStringList{"new3 0000ABCD"} << "*" << true;
    // The handle is eight characters long like a good one, but its last, G, is no hexadecimal
    // digit.
    QTest::newRow("new3 non-hex handle") << QStringList{"new3 0000ABCG 00000000 00000000 /x.cfx"}
                                         << "*" << true;
    QTest::newRow("new3 file missing") << QStringList{"new3 0000ABCD 00000000 00000000 /nowhere/x.cfx"}
                                       << "/nowhere/x.cfx" << true;
}

void tst_shutdown::refusedCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(bool, orderly);
    testsupport::TestEnv env;
    // Put there for the shut-down steps to remove: it is gone after an orderly end and still there
    // after an immediate one.
    touch(env.temp("new_c"));
    testsupport::ScriptedResponder rec;
    frmMain w;
    startup::installStartupAndShutdown(w);
    Ended end(w);
    w.Form_Load(args);
    // Only the fact of ending is checked, not the exit code.
    QVERIFY(end.code.has_value());
    // The count comes first because the checks below take the first text, which an empty list does
    // not have.
    QCOMPARE(rec.shown().size(), message.isEmpty() ? 0 : 1);
    if (message == "*")
        QVERIFY(!rec.texts().first().isEmpty());
    else if (!message.isEmpty())
        QVERIFY2(rec.texts().first().contains(message), qPrintable(rec.texts().first()));
    // The test writes no settings file itself, so one found here was written on the way out.
    QCOMPARE(QFile::exists(env.ini()), orderly);
    QCOMPARE(QFile::exists(env.temp("new_c")), !orderly);
    QVERIFY(!w.Timer2->isActive());
    QVERIFY(!w.Timer3->isActive());
}

// The program as a process, ended by a refused command line (the orderly and the immediate
// way out): no mailbox socket of it is left in the mailbox folder.
void tst_shutdown::mailboxesRemovedOnTheWayOut_data()
{
    // Handed over as a single argument, spaces included, just as the new3 and new4 rows above do.
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("shows");   // a message before the end
    QTest::newRow("orderly shut-down") << "ne" << true;
    QTest::newRow("immediate end") << "new4 0000ABCD 00000000 00000000 /x.cfx" << false;
}

void tst_shutdown::mailboxesRemovedOnTheWayOut()
{
    QFETCH(QString, commandLine);
    testsupport::TestEnv env;
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    testsupport::ChildProcess program;
    // The child gets the test's environment with three changes. The offscreen platform needs no
    // display, the fresh runtime folder can hold only this run's sockets, and the message log's
    // existence tells whether a message was shown.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    e.insert(QStringLiteral("DUNMAR_MESSAGE_LOG"), env.temp("messages.log"));
    program.setProcessEnvironment(e);
    program.start(testsupport::binPath(QStringLiteral("dunmar")), {commandLine});
    QVERIFY(program.waitForStarted(testsupport::testWaitLimit()));
    QVERIFY(program.waitForFinished(testsupport::wholeRunLimit()));
    // Rules out a crash only; the exit code is left unchecked.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QFETCH(bool, shows);
    QCOMPARE(QFile::exists(env.temp("messages.log")), shows);   // it ran as far as its message
    const QDir boxes(runtime.filePath(QStringLiteral("dunmar")));
    // Listing a folder that does not exist also gives an empty list, so without this check the
    // next one would pass for a program that never made a mailbox.
    QVERIFY(boxes.exists());   // it made its mailboxes there
    // On Unix, QDir lists sockets only when System is asked for. Without that flag a socket left
    // behind would go unseen.
    QCOMPARE(boxes.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void tst_shutdown::secondCopyStartsAndKeepsItsTables()
{
    testsupport::TestEnv env;
    // The blank in the name matters: the path is the last part of a command line whose parts are
    // separated by blanks, and it must arrive whole.
    const QString file = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"),
                                                   QStringLiteral("my shop.cfx"));
    {
        // The inner block closes this connection before the window opens the file. The copied
        // table is what the end of the test looks for again.
        platform::Connection c;
        c.open(file);
        c.copyTable(QStringLiteral("dunmar"), QStringLiteral("savedDunmar"));
    }
    testsupport::ScriptedResponder rec;
    frmMain w;
    startup::installStartupAndShutdown(w);
    Ended end(w);
    // The word, three eight-digit fields and the path travel as one argument. The first field is
    // read as hexadecimal, so 0000ABCD has to come out as 0xABCD, which is 43981.
    w.Form_Load({QStringLiteral("new3 0000ABCD 00000000 00000000 ") + file});
    // A child widget reports itself visible only once its window is shown, so the visibility
    // checks below need this.
    w.show();
    QVERIFY(!end.code);
    QCOMPARE(w.state.progMode, 4);
    QCOMPARE(w.newLineDialogType, 3);
    QCOMPARE(w.parentMessagesHwnd, 0xABCD);
    QCOMPARE(w.state.currentFilePath, file);
    // The title takes the file's name without folder or extension: "my shop.cfx" gives "my shop".
    QCOMPARE(w.windowTitle(), QStringLiteral("דונמר - my shop"));
    QVERIFY(!w.startedByCaller);
    QVERIFY(w.lblNewLines->isVisible());
    // The menu's action is asked, not the menu, since a QMenu is itself visible only while it is
    // popped up.
    QVERIFY(!w.mnuFile->menuAction()->isVisible());
    QVERIFY(!w.mnuReports->menuAction()->isVisible());
    QVERIFY(!w.cmdIpus->isVisible());
    QVERIFY(w.cmdOK->isVisible());
    QVERIFY(w.cmdCancel->isVisible());
    QVERIFY(w.cmdDelAll->isVisible());
    QVERIFY(w.Timer4->isActive());
    QVERIFY(w.Timer3->isActive());
    // The copy stays open for the user: no repair message.
    QTest::qWait(400);
    // The wait ran the event loop, so a timer due within those 400 ms has had its turn before this
    // check.
    QVERIFY(rec.shown().isEmpty());
    QVERIFY(!end.code);

    // Sets the mark apart from the isAuto of 1 that the file is expected to hold at the end. Were
    // the mark written on the way out, the last check would read 0.
    w.mnuAutomaticBankCoordination->setChecked(false);
    QCOMPARE(w.wheel->hookedWindow(), &w);
    // Taken before the switch to Hebrew, so that the end can be compared with the layout of the
    // start.
    const QString startLayout = w.initialLocId;
    w.switchToHebrew();
    w.exitProg(model::ExitStatus::Done);
    // Comparing with a filled optional checks two things at once: that the program ended, and that
    // its code was 0.
    QCOMPARE(end.code, std::optional<int>(0));
    // The wheel is unhooked and the layout of the start is active again.
    QCOMPARE(w.wheel->hookedWindow(), nullptr);
    QCOMPARE(w.keyboard->GetKeyboardLayoutName(), startLayout);
    QVERIFY(QFile::exists(env.ini()));
    platform::Connection c;
    c.open(file);
    QVERIFY(c.tableExists(QStringLiteral("savedDunmar")));   // the second copy drops nothing
    // No load read the setting from this file here: the check mark is not the file's, and the
    // file keeps what it had.
    QCOMPARE(c.scalar(QStringLiteral("SELECT isAuto FROM Defaults")).toInt(), 1);
}

// A second copy acts as started by a calling program when the program folder's name contains the
// text of [misc] callerFolder; with no such setting no folder name does.
void tst_shutdown::secondCopyInCallerFolder_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("byCaller");
    QTest::newRow("no setting") << QString() << false;
    // Every string contains the empty string, so a bare search for the setting's text would match
    // any folder. This row holds an empty setting to the same result as a missing one.
    QTest::newRow("empty setting") << "[misc]\ncallerFolder=\n" << false;
    QTest::newRow("names the folder, other case") << "[misc]\ncallerFolder=PROG\n" << true;
    QTest::newRow("names another folder") << "[misc]\ncallerFolder=elsewhere\n" << false;
}

void tst_shutdown::secondCopyInCallerFolder()
{
    QFETCH(QString, ini);
    QFETCH(bool, byCaller);
    testsupport::TestEnv env;
    // Has to be in place before Form_Load, whose outcome depends on it.
    QVERIFY(writeIni(env, ini));
    const QString file = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"),
                                                   QStringLiteral("shop.cfx"));
    testsupport::ScriptedResponder rec;
    frmMain w;
    startup::installStartupAndShutdown(w);
    Ended end(w);
    w.Form_Load({QStringLiteral("new3 0000ABCD 00000000 00000000 ") + file});
    QVERIFY(!end.code);
    QCOMPARE(w.state.progMode, 4);
    QCOMPARE(w.startedByCaller, byCaller);
    w.exitProg(model::ExitStatus::Done);
    QCOMPARE(end.code, std::optional<int>(0));
}

void tst_shutdown::closeChecks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("newLine");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("modeAfter");
    // Three ways of closing times four situations give twelve rows, and all three ways must reach
    // the same result in each.
    for (const char* how : {"request", "button", "menu"}) {
        const QByteArray h(how);
        QTest::newRow(h + ": plain") << QString(how) << false << false << 2 << true << 2;
        QTest::newRow(h + ": loading") << QString(how) << true << false << 2 << false << 2;
        QTest::newRow(h + ": pending new line") << QString(how) << false << true << 2 << false << 2;
        // In mode 6 closing only leaves the summary: the mode goes from 6 to 1 and the program
        // stays open.
        QTest::newRow(h + ": daily summary") << QString(how) << false << false << 6 << false << 1;
    }
}

void tst_shutdown::closeChecks()
{
    QFETCH(QString, how);
    QFETCH(bool, busy);
    QFETCH(bool, newLine);
    QFETCH(int, mode);
    QFETCH(bool, ends);
    QFETCH(int, modeAfter);
    testsupport::TestEnv env;
    testsupport::ScriptedResponder rec;
    frmMain w;
    startup::installStartupAndShutdown(w);
    Ended end(w);
    w.show();
    // The situation is set directly in the window's fields, with no file loaded, so each row
    // differs from the plain one in a single condition.
    w.state.progMode = mode;
    w.grid.openDBisBusy = busy;
    w.grid.isThereNewLine = newLine;
    // Disabled beforehand so that the check for mode 6 at the end can tell that leaving the
    // summary enabled the commands again.
    w.setBankAndReportCommandsEnabled(false);
    if (how == "request")
        w.close();
    else if (how == "button")
        w.cmdClose->click();
    else
        w.mnuClose->trigger();
    QCOMPARE(end.code.has_value(), ends);
    // The window is hidden only when a close request is accepted. After the button or menu it
    // stays visible even though the program ended, because the end was merely recorded. For
    // "button: plain" that is !true || true, so visible; for "request: plain" it is !true ||
    // false, so hidden.
    QCOMPARE(w.isVisible(), !ends || how != "request");
    QCOMPARE(w.state.progMode, modeAfter);
    // A refused close must not write the settings either.
    QCOMPARE(QFile::exists(env.ini()), ends);
    if (mode == 6)
        QVERIFY(w.cmdReport->isEnabled());
}

// Every way out commits the cell whose editor is still open: the close box as the button does.
void tst_shutdown::closeKeepsTheTypedCell_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("newLine");   // false: a reference typed on an existing line
    for (const char* how : {"request", "button"}) {
        const QByteArray h(how);
        QTest::newRow(h + ": income of a new line") << QString(how) << true;
        QTest::newRow(h + ": reference of a line") << QString(how) << false;
    }
}

void tst_shutdown::closeKeepsTheTypedCell()
{
    QFETCH(QString, how);
    QFETCH(bool, newLine);
    testsupport::ScriptedResponder rec;
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    // The reference is valid only as long as lw lives.
    frmMain& w = *lw->window();
    // setFocus gives a widget the keyboard focus only when its window is the active one.
    w.activateWindow();
    platform::FlexGrid* g = w.msfgMain;
    int row = 6;   // id 6
    int col = model::colConfirm;
    QString typed = QStringLiteral("7788");
    if (newLine) {
        w.cmdAdd->click();
        QVERIFY(w.grid.isThereNewLine);
        // The new line is the grid's last row, so its number is known only after the click on
        // cmdAdd.
        row = g->rows() - 1;
        // The date is committed directly, leaving the amount as the only cell with an open editor.
        // The date also finds the line again afterwards: day first here, 12/04/2024 is stored as
        // 2024-04-12.
        maingrid::CellCommit::of(w)->commitMainCell(row, model::colDate,
                                                    QStringLiteral("12/04/2024"));
        col = model::colIn;
        typed = QStringLiteral("100");
    }
    g->setRow(row);
    g->setCol(col);
    g->setFocus();
    // The first key goes to the grid and opens the editor, the rest go to the editor itself. For
    // 7788 the grid gets "7" and the editor "788"; a lost or doubled first character would show in
    // the text comparison below.
    QTest::keyClick(g, typed.at(0).toLatin1());
    QLineEdit* ed = maingrid::CellCommit::of(w)->editors().txtCell;
    QVERIFY(ed->isVisible());
    QTest::keyClicks(ed, typed.mid(1));
    QCOMPARE(ed->text(), typed);

    // No Enter is pressed, and click() called from code does not move the focus to the button. The
    // typed text can therefore reach the file only if the way out commits it.
    if (how == "request")
        w.close();
    else
        w.cmdClose->click();
    QVERIFY2(lw->endCode().has_value(), qPrintable(rec.texts().join(" | ")));
    // "in" is an SQL keyword and has to be quoted to serve as a column name.
    const QString sql = newLine
        ? QStringLiteral("SELECT \"in\" FROM dunmar WHERE date='2024-04-12'")
        : QStringLiteral("SELECT confirm FROM dunmar WHERE id=6");
    const QVariant stored = lw->other().scalar(sql);
    // Compared as a number, so it does not matter whether the amount comes back as 100 or 100.0.
    if (newLine)
        QCOMPARE(stored.toDouble(), 100.0);
    else
        QCOMPARE(stored.toString(), typed);
}

void tst_shutdown::closeDuringCoordination_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("finishes");   // the coordination is finished (and ends itself)
    QTest::newRow("request, cancel") << "request" << int(MsgResult::Cancel) << true << false << false;
    QTest::newRow("request, no") << "request" << int(MsgResult::No) << true << true << false;
    // Yes finishes the coordination first and leaves the ending to it. The finishing step is
    // replaced in this test, so no end follows and only the flag asking for it stays set.
    QTest::newRow("request, yes") << "request" << int(MsgResult::Yes) << true << false << true;
    // Cancel is a telltale here: if the button did ask, this answer would be at hand and the count
    // of messages would be 1, not 0.
    QTest::newRow("button: no question") << "button" << int(MsgResult::Cancel) << false << true
                                         << false;
}

void tst_shutdown::closeDuringCoordination()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, ends);
    QFETCH(bool, finishes);
    testsupport::TestEnv env;
    testsupport::ScriptedResponder rec;
    // Has to be set before the close, which asks and gets its answer within the same call.
    rec.answer(MsgResult(answer));
    frmMain w;
    startup::installStartupAndShutdown(w);
    Ended end(w);
    bool finished = false;
    // Stands in for the real finishing of the coordination and notes only that it was asked for.
    w.cmdBankCoordination_ClickProc = [&] { finished = true; };
    w.show();
    // Mode 0 together with a visible cmdCoordinate is what this test sets up as a coordination in
    // progress.
    w.state.progMode = 0;
    w.cmdCoordinate->show();
    if (how == "request")
        w.close();
    else
        w.cmdClose->click();
    QCOMPARE(rec.shown().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(rec.shown().first().text,
                 QStringLiteral("?האם ברצונך לשמור שינויים ולהשלים את ההתאמה"));
        QCOMPARE(rec.shown().first().title, QStringLiteral("יציאה"));
        QCOMPARE(rec.shown().first().buttons, platform::MsgButtons::YesNoCancel);
    }
    QCOMPARE(end.code.has_value(), ends);
    QCOMPARE(finished, finishes);
    QCOMPARE(w.mustExitAfterCompletingCoordination, finishes);
}

void tst_shutdown::settingsAtStart_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<int>("nDigits");
    QTest::addColumn<int>("maxDays");
    QTest::newRow("no file") << QString() << false << 4 << 30;
    // No value here equals its default (off, 4, 30), so a setting that was not read cannot pass
    // unnoticed.
    QTest::newRow("values") << "[misc]\ndebug=1\n[bank sync]\nnDigitsForConfirmComparison=6\n"
                               "maxDayDiffForMatch=10\n" << true << 6 << 10;
    QTest::newRow("empty debug is off") << "[misc]\ndebug=\n" << false << 4 << 30;
    // The text decides, not its numeric value: "00" counts as on, whereas "0" and an empty value
    // are off.
    QTest::newRow("00 is on") << "[misc]\ndebug=00\n" << true << 4 << 30;
    QTest::newRow("0 is off") << "[misc]\ndebug=0\n" << false << 4 << 30;
    // A number with a fraction is refused as a whole: 1.5 gives the default 30, not 1.
    QTest::newRow("text numbers read as defaults")
        << "[bank sync]\nnDigitsForConfirmComparison=four\nmaxDayDiffForMatch=1.5\n" << false << 4
        << 30;
    // The largest signed 16-bit value is 32767. Cut down to 16 bits, 70000 would turn into 4464;
    // the default is expected instead.
    QTest::newRow("out of 16-bit range") << "[bank sync]\nmaxDayDiffForMatch=70000\n" << false << 4
                                         << 30;
}

void tst_shutdown::settingsAtStart()
{
    QFETCH(QString, ini);
    QFETCH(bool, logging);
    QFETCH(int, nDigits);
    QFETCH(int, maxDays);
    testsupport::TestEnv env;
    QVERIFY(writeIni(env, ini));
    frmMain w;
    startup::installStartupAndShutdown(w);
    Ended end(w);
    w.Form_Load({});
    // Stopped so that its timeout cannot come between the loading and the checks.
    w.Timer2->stop();
    QCOMPARE(w.mnuCreateLogFile->isChecked(), logging);
    // QCOMPARE wants the same type on both sides, hence the casts to int.
    QCOMPARE(int(w.state.nDigitsForConfirmComparison), nDigits);
    QCOMPARE(int(w.state.maxDayDiffForMatch), maxDays);
    QCOMPARE(w.grid.tableName, QStringLiteral("dunmar"));
    // The target is the day before today, across month ends too: 1 March 2024 gives 29 February
    // 2024.
    QCOMPARE(w.state.targetDate, w.state.todayDate.addDays(-1));
    QVERIFY(w.state.tempFolder.endsWith(QLatin1Char('/')));
    QCOMPARE(w.matchPageFilePath, platform::folders::privateTempDir() + "matchPage.htm");
    QVERIFY(w.messages);
    QVERIFY(w.messages->isHidden());
    QCOMPARE(w.messagesCaption(), QStringLiteral("dunmar messages"));
    // What was read goes back unchanged at the end.
    w.exitProg(model::ExitStatus::Done);
    // The switch goes back as 1 or 0 whatever its spelling was: "00" returns as 1 and an empty
    // value as 0.
    QCOMPARE(platform::ini::Contents::read(env.ini()).value("misc", "debug"),
             logging ? QStringLiteral("1") : QStringLiteral("0"));
    // No row expects the fallback of -1, so a key missing from the written file fails the check.
    // With no file at the start, the defaults 4 and 30 must therefore have been written out.
    QCOMPARE(platform::ini::Contents::read(env.ini()).intValue("bank sync", "nDigitsForConfirmComparison", -1),
             nDigits);
    QCOMPARE(platform::ini::Contents::read(env.ini()).intValue("bank sync", "maxDayDiffForMatch", -1), maxDays);
}

void tst_shutdown::developerMarker_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shown");
    QTest::newRow("file") << "file" << true;
    // A mere test for existence would accept a folder as well; only a file counts.
    QTest::newRow("folder of that name") << "folder" << false;
    QTest::newRow("none") << "none" << false;
}

void tst_shutdown::developerMarker()
{
    QFETCH(QString, kind);
    QFETCH(bool, shown);
    testsupport::TestEnv env;
    const QString marker = env.prog + "/kxto70681";
    // Made before Form_Load, after which the window's flag is compared with it.
    if (kind == "file")
        touch(marker);
    else if (kind == "folder")
        QDir().mkpath(marker);
    frmMain w;
    startup::installStartupAndShutdown(w);
    Ended end(w);
    w.Form_Load({});
    w.Timer2->stop();
    w.show();
    QCOMPARE(w.state.hasDeveloperMarker, shown);
    QCOMPARE(w.chkSimulate->isVisible(), shown);
    // The marker only brings the box into view; it never arrives ticked.
    QVERIFY(!w.chkSimulate->isChecked());
}

void tst_shutdown::bankSettingsOfTheFile_data()
{
    QTest::addColumn<QString>("defaults");   // SQL run on the fixture first
    QTest::addColumn<bool>("isAutomatic");
    QTest::addColumn<int>("iBank");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("storedIsAuto");
    // The file counts banks from 1 and the window from 0, so a stored 3 becomes 2 and 99 becomes
    // 98. A null becomes -1, which means no bank.
    QTest::newRow("as stored") << "UPDATE Defaults SET isAuto=0, iBank=3, AccountNum='123-45'"
                               << false << 2 << "123-45" << false << 0;
    QTest::newRow("demonstration bank") << "UPDATE Defaults SET isAuto=1, iBank=99" << true << 98
                                        << "(none)" << true << 1;
    QTest::newRow("no bank") << "UPDATE Defaults SET iBank=NULL, AccountNum=NULL" << true << -1
                             << "(none)" << false << 1;
    // handleAuto and handleBankInfo have to cope with a file that lacks the column: it is added
    // with the value 1, and the window takes the setting as on.
    QTest::newRow("no isAuto field: added and set")
        << "ALTER TABLE Defaults DROP COLUMN isAuto" << true << -1 << "(none)" << false << 1;
}

void tst_shutdown::bankSettingsOfTheFile()
{
    QFETCH(QString, defaults);
    QFETCH(bool, isAutomatic);
    QFETCH(int, iBank);
    QFETCH(QString, account);
    QFETCH(bool, demo);
    QFETCH(int, storedIsAuto);
    testsupport::TestEnv env;
    const QString file = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
    frmMain w;
    startup::installStartupAndShutdown(w);
    // The file is opened on the window's own connection without Form_Load, so the two handlers
    // called below work on exactly the values set here.
    w.state.cn->open(file);
    w.state.cn->execute(defaults);
    // This row's SQL only drops the column, so the bank is cleared separately to give the expected
    // -1.
    if (defaults.contains("DROP COLUMN"))
        w.state.cn->execute("UPDATE Defaults SET iBank=NULL");
    w.handleAuto();
    w.handleBankInfo();
    QCOMPARE(w.isAutomatic, isAutomatic);
    QCOMPARE(w.mnuAutomaticBankCoordination->isChecked(), isAutomatic);
    QCOMPARE(w.iBank, iBank);
    QCOMPARE(w.accountNum, account);
    QCOMPARE(w.isDemoBank, demo);
    // Read from the table, not from the window, to show that the file agrees: 0 stays 0, and a
    // column that was missing now holds 1.
    QCOMPARE(w.state.cn->scalar("SELECT isAuto FROM Defaults").toInt(), storedIsAuto);
}

// The tests create widgets, which need the full QApplication that this macro sets up; the guiless
// variant would not do.
QTEST_MAIN(tst_shutdown)
#include "tst_shutdown.moc"
