// Where the real program's windows open and how they write dates, on a 1024x768 and a 1280x1024
// screen and under a month-first locale: the about window, find, the monthly report, the bank
// consolidation and the comparison each open over the main window and wholly inside the screen's
// free area; their dates read day/month/year. The transfer dialog shows both its sides whole.
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

// Each test runs the program as a separate process on an offscreen screen of a given size and
// steers it with a list of script commands. The commands make the program write window places,
// field texts and pages into files under the run's own paths. The test waits for the file of the
// last measuring command, which stands for all the earlier ones because the script goes in order,
// and then checks the files' contents. A program that ends early also ends the wait, and its
// messages go into the failure text.
class tst_windowplaces_e2e : public QObject {
    Q_OBJECT
private slots:
    void windowsOverTheMainWindow_data() { screens(); }
    void windowsOverTheMainWindow();
    void transferSidesWhollyVisible_data() { screens(); }
    void transferSidesWhollyVisible();

private:
    static void screens();
};

namespace {

// A file listed for the consolidation; the path of the page the consolidation writes.
QString listedForConsolidation(testsupport::ProgramRun& run, QString* cfx)
{
    *cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"));
    // The list has to be on disk before the program is started. It holds one section with one
    // entry, file1, pointing at the fixture just built.
    QFile ini(run.env.prog + QStringLiteral("/merge.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[files]\nfile1=%1\n").arg(*cfx).toUtf8());
    // The folder name ends in the numeric user id, for example 1000. The program runs as a child
    // of this test under the same user, so getuid() here gives the id in its path too.
    return QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
}

} // namespace

// QTest::addColumn and newRow work on the table of the data slot that is running, so both data
// slots can fill theirs through this one function.
void tst_windowplaces_e2e::screens()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

void tst_windowplaces_e2e::windowsOverTheMainWindow()
{
    QFETCH(QSize, screen);
    testsupport::ProgramRun run;
    QString cfx;
    const QString bankPage = listedForConsolidation(run, &cfx);
    // Each name serves twice: as the window to measure in the script and as the base name of its
    // result file. A name added here also needs its own place command below, or the loop over the
    // windows finds no file for it.
    const QStringList windows{QStringLiteral("frmAbout"), QStringLiteral("frmFind"),
                              QStringLiteral("frmMonthReportMain"), QStringLiteral("frmBankReportMain"),
                              QStringLiteral("frmCompare")};
    const auto place = [&](const QString& name) { return QStringLiteral("place %1 %2").arg(name, run.path(name + ".txt")); };
    // The order matters. The monthly report is closed by a path with its window's name, as
    // cmdClose alone is also used for other windows. The waitfile command holds the script until
    // the consolidation page exists, which the test reads at the end. txtTo_0 is the last text
    // written, and the wait below relies on that. LC_ALL overrides LANG and the other locale
    // variables, so the month-first locale holds whatever the machine's settings are.
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - report2010"),
                       QStringLiteral("menu mnuAbout"), QStringLiteral("window אודות"), place(QStringLiteral("frmAbout")),
                       QStringLiteral("click cmdClose"),
                       QStringLiteral("click cmdFind"), place(QStringLiteral("frmFind")),
                       QStringLiteral("menu mnuOpenMonthKindReport"), place(QStringLiteral("frmMonthReportMain")),
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("page wbReport0 ") + run.path(QStringLiteral("month.html")),
                       QStringLiteral("click frmMonthReportMain/cmdClose"),
                       QStringLiteral("menu mnuOpenBankReport"), place(QStringLiteral("frmBankReportMain")),
                       QStringLiteral("waitfile ") + bankPage,
                       QStringLiteral("text txtFrom ") + run.path(QStringLiteral("bankFrom.txt")),
                       QStringLiteral("menu mnuCompare"), place(QStringLiteral("frmCompare")),
                       QStringLiteral("text txtFrom_0 ") + run.path(QStringLiteral("compareFrom.txt")),
                       QStringLiteral("text txtTo_0 ") + run.path(QStringLiteral("compareTo.txt")),
                       QStringLiteral("click cmdClose")},
                      {{QStringLiteral("QT_QPA_PLATFORM"), run.offscreenOf(screen)},
                       {QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8")},
                       {QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")}}));
    // The process state is in the condition so that a program that has ended does not use up the
    // whole time limit. The file is then tested again, because the wait can also have ended for
    // that reason.
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(run.path(QStringLiteral("compareTo.txt"))) || run.process.state() != QProcess::Running;
    }) && QFile::exists(run.path(QStringLiteral("compareTo.txt"))),
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    // A script can reach its last file although an earlier command failed, so the messages are
    // searched as well.
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    // The centring check adds the horizontal and vertical distance of the two centres and allows 2
    // pixels in total, since QRect::center() works in whole pixels: 1 across and 1 down passes, 2
    // across and 1 down fails.
    for (const QString& name : windows) {
        const auto p = testsupport::ProgramRun::rectLines(run.read(name + QStringLiteral(".txt")));
        const QRect window = p.value(QStringLiteral("window"));
        const QRect main = p.value(QStringLiteral("main"));
        const QRect free = p.value(QStringLiteral("screen"));
        const QString where = QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7, main %8,%9 %10x%11")
                                  .arg(name).arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())
                                  .arg(free.width()).arg(free.height())
                                  .arg(main.x()).arg(main.y()).arg(main.width()).arg(main.height());
        // Confirms that the offscreen screen took the requested size before anything is judged
        // against it. A result without a "screen" line gives an empty rectangle and fails here.
        QCOMPARE(free.size(), screen);
        QVERIFY2(free.contains(window), qPrintable(where));
        QVERIFY2(main.contains(window.center()), qPrintable(where));
        // centred on the main window where the screen leaves room for that
        if (window.width() <= main.width() && window.height() <= main.height())
            QVERIFY2((window.center() - main.center()).manhattanLength() <= 2, qPrintable(where));
    }

    // Day/month/year under a month-first locale: the fields, the report's title range, the
    // consolidation's date column.
    const QRegularExpression dmy(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d\\d\\d$"));
    // The pattern covers the whole text, hence the trimming of a line end. 05/03/2010 passes;
    // 3/5/10, with single digits and a short year, does not.
    for (const QString& field : {QStringLiteral("bankFrom.txt"), QStringLiteral("compareFrom.txt"),
                                 QStringLiteral("compareTo.txt")})
        QVERIFY2(dmy.match(run.read(field).trimmed()).hasMatch(), qPrintable(field + ": " + run.read(field)));
    QVERIFY2(run.read(QStringLiteral("month.html"))
                 .contains(QRegularExpression(QStringLiteral("ל: <bdi dir=\"ltr\"[^>]*>\\d\\d/\\d\\d/\\d{4}-\\d\\d/\\d\\d/\\d{4}</bdi>"))),
             "the report's title lacks its day/month/year range");
    // This page is read from where the program itself wrote it, not from a copy made by a script
    // command. One matching date cell is enough.
    QFile page(bankPage);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString bank = QString::fromUtf8(page.readAll());
    QVERIFY2(bank.contains(QRegularExpression(QStringLiteral("<td class=datetd>\\d\\d/\\d\\d/\\d{4}</td>"))),
             "the consolidation's date column is not day/month/year");
}

// The transfer dialog as the consolidation opens it: the source side's row "העברה מחשבון:" and
// the target side's row "העברה לחשבון:" each stand on their own title row of the grid, wholly
// inside the dialog, and neither covers the other nor a line the user types into; also after the
// cursor has moved to the target line.
void tst_windowplaces_e2e::transferSidesWhollyVisible()
{
    QFETCH(QSize, screen);
    testsupport::ProgramRun run;
    QString cfx;
    const QString bankPage = listedForConsolidation(run, &cfx);
    // The same widgets are measured at two moments, so the moment is part of the file name:
    // msfgopened.txt, then msfgtarget.txt.
    const auto geometry = [&](const QString& name, const QString& when) {
        return QStringLiteral("geometry %1 %2").arg(name, run.path(name + when + QStringLiteral(".txt")));
    };
    QStringList script{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - report2010"),
                       QStringLiteral("menu mnuOpenBankReport"), QStringLiteral("waitfile ") + bankPage,
                       QStringLiteral("click cmdTransfer"), QStringLiteral("window frmTransfer")};
    const QStringList moments{QStringLiteral("opened"), QStringLiteral("target")};
    for (const QString& when : moments) {
        // Only the second round moves the cursor first; the first one measures the dialog as it
        // opened.
        if (when == QLatin1String("target"))
            script << QStringLiteral("focus msfg") << QStringLiteral("key Down");
        script << geometry(QStringLiteral("frameTitle_0"), when) << geometry(QStringLiteral("frameTitle_1"), when)
               << geometry(QStringLiteral("msfg"), when);
    }
    script << QStringLiteral("click cmdCancel");
    // Must name the file of the last geometry command queued above. If the order of widgets or
    // moments changes, this has to follow, or the reading below may start before all files are
    // there.
    const QString last = run.path(QStringLiteral("msfgtarget.txt"));
    QVERIFY(run.start(script, {{QStringLiteral("QT_QPA_PLATFORM"), run.offscreenOf(screen)}}));
    // The program is told to stay, so a failed command need not end it. Watching for the message
    // ends the wait at once in that case.
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(last) || run.process.state() != QProcess::Running
               || run.messages().contains(QStringLiteral("script: cannot"));
    }) && QFile::exists(last),
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));

    for (const QString& when : moments) {
        const auto grid = testsupport::ProgramRun::rectLines(run.read(QStringLiteral("msfg") + when + QStringLiteral(".txt")));
        const QRect dialog = grid.value(QStringLiteral("window"));
        QVERIFY(!dialog.isEmpty());
        // Index 0 is the source side and 1 the target side, as in frameTitle_0 and frameTitle_1.
        QRect side[2];
        for (int i = 0; i < 2; ++i) {
            side[i] = testsupport::ProgramRun::rectLines(run.read(QStringLiteral("frameTitle_%1%2.txt").arg(i).arg(when))).value(QStringLiteral("widget"));
            const QString what = QStringLiteral("%1: side %2 at %3 in a dialog of %4")
                                     .arg(when).arg(i).arg(testsupport::ProgramRun::rectText(side[i]), testsupport::ProgramRun::rectText(dialog));
            QVERIFY2(!side[i].isEmpty() && dialog.contains(side[i]), qPrintable(what));
            // on its title row, clear of the headings, the lines and the separator
            const QRect title = grid.value(QStringLiteral("row%1").arg(4 * i));
            // Only the vertical extent is compared with the row; the check against the dialog
            // above covers the horizontal one. The title rows are 4 * i, that is row 0 for the
            // source and row 4 for the target.
            QVERIFY2(side[i].top() >= title.top() && side[i].bottom() <= title.bottom(),
                     qPrintable(what + QStringLiteral(", title row ") + testsupport::ProgramRun::rectText(title)));
            // The line the user types into lies two rows below its title: row 2 for the source,
            // row 6 for the target. A row absent from the file gives a null rectangle, which the
            // dialog does not contain, so it fails too.
            const QRect line = grid.value(QStringLiteral("row%1").arg(4 * i + 2));
            QVERIFY2(dialog.contains(line), qPrintable(what + QStringLiteral(", line ") + testsupport::ProgramRun::rectText(line)));
        }
        QVERIFY2(!side[0].intersects(side[1]),
                 qPrintable(when + QStringLiteral(": ") + testsupport::ProgramRun::rectText(side[0]) + QStringLiteral(" and ") + testsupport::ProgramRun::rectText(side[1])));
        // These are the rows besides the title rows 0 and 4. Both sides are tested against each of
        // them, so a source side that reaches down into the target's rows is caught as well.
        for (int r : {1, 2, 3, 5, 6})
            for (const QRect& s : side)
                QVERIFY2(!s.intersects(grid.value(QStringLiteral("row%1").arg(r))),
                         qPrintable(when + QStringLiteral(": side at ") + testsupport::ProgramRun::rectText(s) + QStringLiteral(" covers row %1").arg(r)));
    }
}

QTEST_GUILESS_MAIN(tst_windowplaces_e2e)
#include "tst_windowplaces_e2e.moc"
