// Esc pressed as a user presses it just after "מצא התאמות", on a plain X11 desktop (openbox on a
// virtual X server): the real program, a real key of the X server's keyboard, judged from outside.
// The search first reads the file again, the wait window in sight and the focus still in the main
// window; then its passes run and the matches window waits for its page. An Esc pressed at any of
// these moments cancels the search, and one pressed once the matches window is up closes it: the
// program never ends by it. Ten searches, each with one Esc pressed from 0 to 100 ms after the
// X server has mapped the wait window, shared between a small screen and a large one (every
// other time on each): each time the program runs on, its coordination screen in sight with
// neither the wait window nor the matches window left, and it ends by its own "close" at the
// end.
#include "support/CoordRun.h"
#include "support/DesktopWindows.h"
#include "support/PlainDesktop.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <cstdint>

namespace {

// Two bank rows after the reset line up to the target date; with the fixture's own row of
// 2024-03-08 they pair with the three lines of match-lines.sql.
const QString kBankRows = QStringLiteral(
    "\nINSERT INTO leumiOsh VALUES "
    "('12-345', '2024-03-06', 0, 8, '4321-A', 'ספק חשבונית', 0, 640, 560),"
    "('12-345', '2024-03-07', 0, 9, NULL, 'העברה', 2000, 0, 2560);\n");

// The wait window (a dialog) and the matches window (a normal window) share the title.
const QString kSearchTitle = QStringLiteral("התאמות");
const QString kMainTitle = QStringLiteral("דונמר - coord");
constexpr std::uint32_t kEscapeKey = 0xff1b;
constexpr int kPresses = 10;
constexpr int kLatestMs = 100;
// How often the test looks for the wait window mapped: the time of a press is measured from there.
constexpr int kLookEveryMs = 2;

} // namespace

class tst_searchescape_desktop_e2e : public QObject {
    Q_OBJECT
private slots:
    void escapeJustAfterTheSearchStartsNeverEndsTheProgram_data();
    void escapeJustAfterTheSearchStartsNeverEndsTheProgram();
};

void tst_searchescape_desktop_e2e::escapeJustAfterTheSearchStartsNeverEndsTheProgram_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("first");   // the first of the presses made on that screen
    QTest::addColumn<int>("every");   // and every how many
    const QList<QSize> screens = testsupport::PlainDesktop::testScreens();
    for (int i = 0; i < screens.size(); ++i)
        QTest::newRow(testsupport::PlainDesktop::screenName(screens[i])) << screens[i] << i << int(screens.size());
}

void tst_searchescape_desktop_e2e::escapeJustAfterTheSearchStartsNeverEndsTheProgram()
{
    QFETCH(QSize, screen);
    QFETCH(int, first);
    QFETCH(int, every);
    START_PLAIN_DESKTOP(desktop, screen);
    testsupport::CoordRun run(kBankRows, testsupport::fixtureText(QStringLiteral("match-lines.sql")));
    run.display = desktop.display();
    testsupport::DesktopWindows windows(desktop.display());
    QVERIFY(windows.connected());

    // Each search starts when the test says so, the focus in the main window; once the test has
    // pressed Esc the program waits until neither window of the search is left, then says so.
    const auto file = [&run](const char* stem, int i) {
        return run.path(QStringLiteral("%1-%2.txt").arg(QLatin1String(stem)).arg(i));
    };
    QStringList actions{QStringLiteral("click cmdBankCoordination")};
    for (int i = first; i < kPresses; i += every)
        actions << QStringLiteral("waitfile ") + file("go", i) << QStringLiteral("click cmdGo")
                << QStringLiteral("waitfile ") + file("pressed", i) << QStringLiteral("gone frmWaitMessage")
                << QStringLiteral("gone frmMatches") << QStringLiteral("text lblFileName ") + file("done", i);
    run.testReadsErrors = true;
    run.start(actions);
    QString said;
    // Whether the program still runs and its script goes on; what it said meanwhile in said.
    const auto programGoesOn = [&run, &said] {
        run.process.waitForFinished(0);   // reads what it said, sees whether it ended
        said += QString::fromLocal8Bit(run.process.readErrors());
        return run.process.state() != QProcess::NotRunning && !said.contains(QLatin1String("script: cannot"));
    };
    const auto tell = [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); };

    std::uint32_t main = 0, wait = 0;
    QStringList outcomes;
    for (int i = first; i < kPresses; i += every) {
        const int afterMs = i * kLatestMs / (kPresses - 1);
        const QString when = QStringLiteral("the search %1 (Esc %2 ms after its wait window showed)").arg(i + 1).arg(afterMs);
        // The focus in the coordination screen, as the user left it.
        QVERIFY2(run.waitFor([&] {
                     if (!main)
                         main = windows.managedNormalWindow(kMainTitle);
                     return windows.hasFocus(main) || !programGoesOn();
                 }, testsupport::testWaitLimit())
                     && programGoesOn(),
                 qPrintable(QStringLiteral("before %1: the focus is not in the main window (the program said: %2)")
                                .arg(when, said.trimmed())));
        tell(file("go", i));

        // The wait window mapped: the Esc comes afterMs later, the focus still in the main window.
        QDeadlineTimer limit(testsupport::testWaitLimit());
        bool shown = false;
        while (!shown && !limit.hasExpired() && programGoesOn()) {
            if (!wait)
                wait = windows.managedWindowOfType(kSearchTitle, "_NET_WM_WINDOW_TYPE_DIALOG");
            shown = windows.isViewable(wait);
            if (!shown)
                QThread::msleep(kLookEveryMs);
        }
        QVERIFY2(shown, qPrintable(QStringLiteral("%1: no wait window within %2 ms (the program said: %3)")
                                       .arg(when).arg(testsupport::testWaitLimit()).arg(said.trimmed())));
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < afterMs)
            QThread::msleep(1);
        const qint64 pressedMs = since.elapsed();
        QVERIFY2(windows.hasFocus(main), qPrintable(when + QStringLiteral(": the focus left the main window")));
        QVERIFY2(windows.pressKey(kEscapeKey), "the X server presses no Esc (no test extension, or no such key)");
        tell(file("pressed", i));

        // The program runs on until neither window of the search is left; whether the matches
        // window came up meanwhile tells which way the search ended.
        bool matchesShown = false;
        limit.setRemainingTime(testsupport::testWaitLimit());
        const auto settled = [&] {
            const std::uint32_t matches = windows.managedNormalWindow(kSearchTitle);
            matchesShown = matchesShown || (matches && windows.isViewable(matches));
            return QFile::exists(file("done", i));
        };
        while (!settled() && !limit.hasExpired() && programGoesOn())
            QThread::msleep(10);
        QVERIFY2(QFile::exists(file("done", i)) && programGoesOn(),
                 qPrintable(QStringLiteral("%1, pressed at %2 ms: %3 (the program said: %4)")
                                .arg(when)
                                .arg(pressedMs)
                                .arg(run.process.state() == QProcess::NotRunning
                                         ? QStringLiteral("the program ended")
                                         : QStringLiteral("the search's windows did not go"),
                                     said.trimmed())));
        // As the desktop shows it: the main window, and neither window of the search.
        const std::uint32_t matches = windows.managedNormalWindow(kSearchTitle);
        QVERIFY2(!windows.isViewable(wait) && !(matches && windows.isViewable(matches)) && windows.isViewable(main),
                 qPrintable(when));
        outcomes << QStringLiteral("%1 ms: %2")
                        .arg(pressedMs)
                        .arg(matchesShown ? QStringLiteral("matches window closed") : QStringLiteral("search cancelled"));
    }
    qInfo("%s", qPrintable(outcomes.join(QStringLiteral("; "))));
    // Kept for a look: the coordination screen after the last Esc.
    testsupport::PlainDesktop::keepPicture(windows.screen(), QStringLiteral("searchescape-desktop"));
    QVERIFY2(run.finished(testsupport::testWaitLimit()), qPrintable(said));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
}

QTEST_MAIN(tst_searchescape_desktop_e2e)
#include "tst_searchescape_desktop_e2e.moc"
