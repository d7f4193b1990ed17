// The main window's command channel: words sent by a real second process (tools/mailsend) into
// the mailbox of txtMessage run the window's commands; every other text changes nothing; "ltrb"
// confines the window to a work rectangle.
#include "support/BuildPaths.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "startup/CommandChannel.h"
#include "mainwindow/FormResize.h"
#include "startup/Loader.h"
#include "model/Trace.h"
#include "shell/frmMain.h"
#include "startup/StartupController.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using startup::CommandChannel;

namespace {

// Runs mailsend to completion while this process's event loop serves the mailbox; its exit code.
int sendFromOtherProcess(const QString& handle, const QString& text)
{
    testsupport::ChildProcess p;
    // Set up before the start, so the spy is already connected when mailsend ends.
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(testsupport::binPath(QStringLiteral("mailsend")), {handle, text});
    // The negative results tell the steps apart: -1 for no start, -2 for no end within the limit,
    // -3 for a crash. A caller comparing with 0 therefore also sees which step failed.
    if (!p.waitForStarted(testsupport::testWaitLimit()))
        return -1;
    // This wait runs the event loop, which a blocking waitForFinished would not do. The mailbox
    // belongs to this same process, so the text can be taken in while mailsend still runs.
    if (!finished.wait(testsupport::testWaitLimit()))
        return -2;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

QString traceText()
{
    // A trace file that cannot be opened reads as empty text, so a check for a trace line fails
    // instead of passing unnoticed.
    QFile f(model::traceFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A main window whose command procedures record that they ran.
struct Fixture {
    // Declared before the window, so the test folders and the responder exist when the window is
    // built and outlast it: members are destroyed in reverse order.
    testsupport::TestEnv env;
    testsupport::ScriptedResponder responder;
    std::unique_ptr<frmMain> w = std::make_unique<frmMain>();
    // Set by the constructor from the reference install returns; the fixture does not delete it.
    CommandChannel* channel = nullptr;
    // The procedures that ran, in order. Comparing the whole list also catches a word that ran
    // twice or set off a second procedure.
    QStringList calls;

    explicit Fixture(bool withProcedures = true)
    {
        startup::installStartupAndShutdown(*w);
        w->state.tempFolder = env.tmp + QLatin1Char('/');
        // Replaced after the start-up installation, so that call cannot put its own procedure over
        // the recorder. A "close" then leaves a line in calls and the test program goes on.
        w->endProcess = [this](int) { calls << QStringLiteral("endProcess"); };
        channel = &CommandChannel::install(*w);
        w->callForm_ResizeProc = [this] { calls << QStringLiteral("callForm_Resize"); };
        w->switchToFullScreenProc = [this] { calls << QStringLiteral("switchToFullScreen"); };
        // Without procedures the channel stays as install left it, while the three recorders above
        // are still in place. missingProceduresSaySo needs exactly this state.
        if (!withProcedures)
            return;
        // The inner lambda keeps the bare pointer, not a copy of the text. That holds because the
        // names passed in are string literals, which live as long as the program.
        auto rec = [this](const char* name) {
            return [this, name] { calls << QLatin1String(name); };
        };
        channel->cmdCoordinate_ClickProc = rec("cmdCoordinate_Click");
        channel->cmdAdd_ClickProc = rec("cmdAdd_Click");
        channel->cmdGoToAutomaticCoordination_ClickProc = rec("cmdGoToAutomaticCoordination_Click");
        channel->cmdIpus_ClickProc = rec("cmdIpus_Click");
        channel->cmdRefresh_ClickProc = rec("cmdRefresh_Click");
        // Key and shift go into the recorded text, so the "delete" row can check both: key 46 with
        // shift 0 gives "msfgMain_KeyUp 46 0".
        channel->msfgMain_KeyUpProc = [this](int key, int shift) {
            calls << QStringLiteral("msfgMain_KeyUp %1 %2").arg(key).arg(shift);
        };
        w->cmdBankCoordination_ClickProc = rec("cmdBankCoordination_Click");
    }
    // The trace switch is global and would outlive the window. Switching it off here also covers a
    // case that returns early from a failed QCOMPARE.
    ~Fixture() { model::setTraceEnabled(false); }

    int send(const QString& text) { return sendFromOtherProcess(channel->handleText(), text); }
};

} // namespace

// Most cases build their own Fixture, send texts through mailsend and then read calls, the
// window's fields or the trace. lineWordsOnALoadedFile uses a loaded window with its real
// procedures instead, and parseLTRB calls the parser directly without a window.
class TstCommandChannel : public QObject {
    Q_OBJECT
private slots:
    void commandWords_data();
    void commandWords();
    void otherTextsChangeNothing_data();
    void otherTextsChangeNothing();
    void sameWordTwiceRunsTwice();
    void wordsWhilePending_data();
    void wordsWhilePending();
    void missingProceduresSaySo_data();
    void missingProceduresSaySo();
    void lineWordsOnALoadedFile();
    void ltrbConfinesTheWindow();
    void parseLTRB_data();
    void parseLTRB();
};

void TstCommandChannel::commandWords_data()
{
    // The mode is a column because the same word can do different things: "close" ends the program
    // in mode 1 but calls switchToFullScreen in mode 6, and there endProcess must not run.
    QTest::addColumn<int>("progMode");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("coordinate") << 0 << "coordinate" << QStringList{"cmdCoordinate_Click"};
    QTest::newRow("add") << 1 << "add" << QStringList{"cmdAdd_Click"};
    QTest::newRow("gotoautomatic") << 0 << "gotoautomatic"
                                   << QStringList{"cmdGoToAutomaticCoordination_Click"};
    QTest::newRow("setipus") << 1 << "setipus" << QStringList{"cmdIpus_Click"};
    QTest::newRow("gotoipus is setipus") << 1 << "gotoipus" << QStringList{"cmdIpus_Click"};
    QTest::newRow("refresh") << 1 << "refresh" << QStringList{"cmdRefresh_Click"};
    QTest::newRow("closed reloads too") << 1 << "closed" << QStringList{"cmdRefresh_Click"};
    QTest::newRow("close ends the program") << 1 << "close" << QStringList{"endProcess"};
    QTest::newRow("close leaves the daily summary")
        << 6 << "close" << QStringList{"switchToFullScreen"};
    QTest::newRow("bankcoord") << 1 << "bankcoord" << QStringList{"cmdBankCoordination_Click"};
    QTest::newRow("delete is the Delete key") << 1 << "delete" << QStringList{"msfgMain_KeyUp 46 0"};
    QTest::newRow("ltrb") << 1 << "ltrb 25 300 770 300" << QStringList{"callForm_Resize"};
}

void TstCommandChannel::commandWords()
{
    QFETCH(int, progMode);
    QFETCH(QString, word);
    QFETCH(QStringList, expected);
    Fixture f;
    QVERIFY(f.channel->mailbox());
    // Eight characters is also the width readHandleField demands of a handle on a second copy's
    // command line.
    QCOMPARE(f.channel->handleText().size(), 8);
    f.w->state.progMode = progMode;
    model::setTraceEnabled(true);

    QCOMPARE(f.send(word), 0);
    // Compared without a further wait: the command must have run by the time the end of mailsend
    // has been seen.
    QCOMPARE(f.calls, expected);
    QCOMPARE(f.w->txtMessage->text(), word);   // the last word stays in the box
    QVERIFY(f.responder.shown().isEmpty());
    QVERIFY(traceText().contains(QStringLiteral("*** txtMessage_Change: s: -->") + word
                                 + QStringLiteral("<--")));
    if (word.startsWith(QLatin1String("ltrb"))) {
        // Pixels times 15 twips per pixel.
        QCOMPARE(f.w->allowedLeft, 375);
        // The sent 300 becomes 300 * 15 = 4500 for top and bottom alike, and 770 becomes 770 * 15
        // = 11550 for the right edge.
        QCOMPARE(f.w->allowedTop, 4500);
        QCOMPARE(f.w->allowedRight, 11550);
        QCOMPARE(f.w->allowedBottom, 4500);
    }
}

void TstCommandChannel::otherTextsChangeNothing_data()
{
    QTest::addColumn<QString>("text");
    // The rows from here to the line end differ from a real word by case, a blank or an added
    // character. They hold the match to the whole text, with no trimming and no case folding.
    QTest::newRow("capital letter") << "Refresh";
    QTest::newRow("trailing blank") << "refresh ";
    QTest::newRow("leading blank") << " close";
    QTest::newRow("nochange") << "nochange";
    QTest::newRow("empty") << "";
    QTest::newRow("two words") << "add delete";
    QTest::newRow("word with line end") << "close\n";
    QTest::newRow("unknown") << "format c:";
    // The ltrb rows fix the form: four whole numbers, one blank before each.
    QTest::newRow("ltrb with three numbers") << "ltrb 1 2 3";
    QTest::newRow("ltrb with five numbers") << "ltrb 1 2 3 4 5";
    QTest::newRow("ltrb with letters") << "ltrb a b c d";
    QTest::newRow("ltrb with a fraction") << "ltrb 1 2.5 3 4";
    QTest::newRow("ltrb with double blanks") << "ltrb 1  2 3 4";
    QTest::newRow("ltrb without a blank") << "ltrb1 2 3 4";
    QTest::newRow("ltrb alone") << "ltrb";
    // 99999999999 is above 2147483647, the largest 32-bit int. It must be refused, not wrapped
    // round to some other edge.
    QTest::newRow("ltrb huge") << "ltrb 1 2 3 99999999999";
}

void TstCommandChannel::otherTextsChangeNothing()
{
    QFETCH(QString, text);
    Fixture f;
    f.w->state.progMode = 1;
    model::setTraceEnabled(true);

    QCOMPARE(f.send(text), 0);
    QVERIFY2(f.calls.isEmpty(), qPrintable(f.calls.join(',')));
    QVERIFY(f.responder.shown().isEmpty());
    // Both edges still have their starting value. Had "ltrb 1 2 3" been stored number by number,
    // the left edge would now be 1 * 15 = 15.
    QCOMPARE(f.w->allowedLeft, 0);
    QCOMPARE(f.w->allowedBottom, 0);
    QCOMPARE(f.w->state.progMode, 1);
    // Even the empty text must arrive and be traced as ignored, which shows that the row tested
    // the channel and not a lost message.
    QVERIFY(traceText().contains(QStringLiteral("*** txtMessage_Change: not a command; ignored")));
}

void TstCommandChannel::sameWordTwiceRunsTwice()
{
    Fixture f;
    QCOMPARE(f.send(QStringLiteral("refresh")), 0);
    // The box already holds "refresh" when this one arrives, so a command that depended on the
    // text being different would not run again.
    QCOMPARE(f.send(QStringLiteral("refresh")), 0);
    QCOMPARE(f.send(QStringLiteral("nochange")), 0);
    QCOMPARE(f.send(QStringLiteral("closed")), 0);
    // Three calls for four texts: two from "refresh", none from "nochange", one from "closed".
    QCOMPARE(f.calls, (QStringList{"cmdRefresh_Click", "cmdRefresh_Click", "cmdRefresh_Click"}));
}

// While a file loads or a second copy works on it, no word runs: "refresh" or "closed" would
// load the file again and start another copy, "close" would end the run under the copy. The
// other words are ignored; a close waits, and ends the run as soon as nothing is pending.
void TstCommandChannel::wordsWhilePending_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("word");
    // Two pending states times four words give eight rows, named like "load, close".
    for (const char* pending : {"second copy", "load"}) {
        for (const char* word : {"refresh", "closed", "close", "add"})
            QTest::newRow(QByteArray(pending) + ", " + word) << QString(pending) << QString(word);
    }
}

void TstCommandChannel::wordsWhilePending()
{
    QFETCH(QString, pending);
    QFETCH(QString, word);
    Fixture f;
    f.w->state.progMode = 1;
    // The pending state is set by hand through the timer or the busy flag; no copy is started and
    // no file is loaded here.
    if (pending == "second copy")
        f.w->timerCoordinationMessageChecker->start();
    else
        f.w->grid.openDBisBusy = true;
    QCOMPARE(f.send(word), 0);
    QCOMPARE(f.send(QStringLiteral("nochange")), 0);   // a text after it keeps no close from waiting
    QCOMPARE(f.calls, QStringList());
    QVERIFY(f.responder.shown().isEmpty());
    // Both states are cleared whichever was set, so nothing is pending from here on.
    f.w->timerCoordinationMessageChecker->stop();
    f.w->grid.openDBisBusy = false;
    // The close is not sent again: the one held back earlier has to run by itself, some time after
    // the state clears, hence the waiting compare.
    if (word == QLatin1String("close")) {
        WAIT_COMPARE(f.calls, QStringList{QStringLiteral("endProcess")});
        return;
    }
    // One call in total shows that the first sending was dropped and not stored; a stored word
    // would make it two.
    QCOMPARE(f.send(word), 0);   // once nothing is pending the word runs, once
    QCOMPARE(f.calls.size(), 1);
}

void TstCommandChannel::missingProceduresSaySo_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("command");   // as the user knows it: its button's caption
    QTest::newRow("coordinate") << "coordinate" << "התאם";
    QTest::newRow("gotoautomatic") << "gotoautomatic" << "התאמה אוטומטית";
    QTest::newRow("bankcoord") << "bankcoord" << "התאמת בנק";
}

void TstCommandChannel::missingProceduresSaySo()
{
    QFETCH(QString, word);
    QFETCH(QString, command);
    Fixture f(false);
    f.w->state.progMode = 1;
    QCOMPARE(f.send(word), 0);
    QCOMPARE(f.responder.shown().size(), 1);
    // The colon makes this a match of the complete caption, not just of its first letters.
    QVERIFY(f.responder.shown().first().text.startsWith(command + QLatin1Char(':')));
    QVERIFY(f.responder.sawText(QStringLiteral("עדיין אינה זמינה")));
    QVERIFY(f.calls.isEmpty());
    // A command that could not run must not leave the window disabled.
    QVERIFY(f.w->isEnabled());
}

void TstCommandChannel::lineWordsOnALoadedFile()
{
    // The real line commands behind the words, on a file loaded into the window.
    testsupport::ScriptedResponder responder;
    const auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    frmMain* w = lw->window();
    // The loaded window already has its channel, so it is looked up here and not installed a
    // second time.
    CommandChannel* channel = CommandChannel::of(*w);
    QVERIFY(channel);
    const int rows = w->msfgMain->rows();
    QVERIFY(rows > 1);
    // Without a new line beforehand, the flag and the extra row checked below can be put down to
    // "add".
    QVERIFY(!w->grid.isThereNewLine);

    QCOMPARE(sendFromOtherProcess(channel->handleText(), QStringLiteral("add")), 0);
    QVERIFY(w->grid.isThereNewLine);
    QCOMPARE(w->msfgMain->rows(), rows + 1);
    QVERIFY(w->isEnabled());
}

void TstCommandChannel::ltrbConfinesTheWindow()
{
    Fixture f;
    // Comes after the fixture, which has put its recorder into callForm_ResizeProc; this case
    // needs real resizing.
    mainwindow::FormResize::install(*f.w);   // the window's real resize path
    f.w->state.progMode = 2;
    f.w->startedByCaller = true;           // started by a calling program
    // Position and size differ from both rectangles sent below, so a window that was not moved
    // fails the checks.
    f.w->setGeometry(100, 100, 1000, 700);
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w.get(), testsupport::testWaitLimit()));

    QCOMPARE(f.send(QStringLiteral("ltrb 25 300 770 300")), 0);
    QCOMPARE(f.w->allowedLeft, 375);
    QCOMPARE(f.w->allowedTop, 4500);
    QCOMPARE(f.w->allowedRight, 11550);
    QCOMPARE(f.w->allowedBottom, 4500);
    QCOMPARE(f.w->x(), 25);
    QCOMPARE(f.w->y(), 300);
    QCOMPARE(f.w->width(), 770 - 25);
    // A rectangle without height: the window is as low as it can be.
    QCOMPARE(f.w->height(), qMax(f.w->minimumHeight(), f.w->minimumSizeHint().height()));

    // A larger rectangle: the whole window inside it, the grid laid out for it.
    QCOMPARE(f.send(QStringLiteral("ltrb 40 50 940 750")), 0);
    QCOMPARE(f.w->pos(), QPoint(40, 50));
    // Right minus left is 940 - 40 = 900 and bottom minus top is 750 - 50 = 700. The grid is 20
    // narrower than the window, so 880.
    QCOMPARE(f.w->size(), QSize(900, 700));
    QCOMPARE(f.w->msfgMain->width(), 900 - 20);

    // A user's resize of a confined window does not move it out of the rectangle's place.
    f.w->resize(800, 600);
    QCOMPARE(f.w->pos(), QPoint(40, 50));
}

void TstCommandChannel::parseLTRB_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QRect>("rect");   // left, top, right - left, bottom - top
    // QRect takes a width and a height, so the edges are turned into differences: 770 - 25 = 745
    // and 300 - 300 = 0. A rectangle without height is still accepted.
    QTest::newRow("start-up rectangle") << "25 300 770 300" << true << QRect(25, 300, 745, 0);
    // A minus sign before digits is allowed, and the width grows with it: 500 - (-10) = 510.
    QTest::newRow("negative left") << "-10 0 500 400" << true << QRect(-10, 0, 510, 400);
    QTest::newRow("minus alone") << "- 0 500 400" << false << QRect();
    QTest::newRow("plus sign") << "+1 0 500 400" << false << QRect();
    QTest::newRow("trailing blank") << "1 2 3 4 " << false << QRect();
    QTest::newRow("empty") << "" << false << QRect();
}

void TstCommandChannel::parseLTRB()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QRect, rect);
    const auto r = startup::parseLTRB(text);
    // Refusal is an empty optional. The QRect() of the refused rows is a filler that is not
    // compared.
    QCOMPARE(r.has_value(), ok);
    if (ok)
        QCOMPARE(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top), rect);
}

QTEST_MAIN(TstCommandChannel)
#include "tst_commandchannel.moc"
