// The transfer dialog as the consolidation opens it, on a 1024x768 and a 1280x1024 screen: the
// source side's row "העברה מחשבון:" and the target side's row "העברה לחשבון:" each stand on their
// own title row of the grid, wholly inside the dialog, and neither covers the other nor a line
// the user types into; also after the cursor has moved to the target line.
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QtTest>

#include <unistd.h>

// Runs the program as a separate process on an offscreen screen of a given size and checks where
// the transfer dialog puts its two side rows. The whole script is written before the start: it
// opens a file, goes through the bank report to the dialog, and has the geometry of both side rows
// and the grid dumped to text files, once on opening and once after the cursor has moved down. The
// test waits for the last dump, then rects() turns the files back into rectangles to compare. A
// rectangle missing from a dump comes back empty and fails the checks that need it.
class tst_transferplace_e2e : public QObject {
    Q_OBJECT
private slots:
    void sidesWhollyVisible_data();
    void sidesWhollyVisible();
};

namespace {

// The rectangles of a "geometry" file by their line's first word.
QMap<QString, QRect> rects(const QString& text)
{
    // A usable line has five words: a name, then x, y, width and height. Lines of another length
    // are skipped, and if a name comes twice the later line wins.
    QMap<QString, QRect> out;
    for (const QStringList& f : testsupport::ProgramRun::dumpLines(text))
        if (f.size() == 5)
            out.insert(f[0], QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()));
    return out;
}

// Text for the failure messages, such as "10,20 300x24".
QString show(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

void tst_transferplace_e2e::sidesWhollyVisible_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

void tst_transferplace_e2e::sidesWhollyVisible()
{
    QFETCH(QSize, screen);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"));
    {
        // The inner block closes the file, and so flushes it, before the program is started.
        QFile ini(run.env.prog + QStringLiteral("/merge.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[files]\nfile1=%1\n").arg(cfx).toUtf8());
    }
    const QString bankPage = QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
    // Names each dump by widget and moment: msfg at "opened" goes to msfgopened.txt. The loop that
    // reads the dumps builds the same names, so the two must change together.
    const auto geometry = [&](const QString& name, const QString& when) {
        return QStringLiteral("geometry %1 %2").arg(name, run.path(name + when + QStringLiteral(".txt")));
    };
    // The order matters: the script waits for the report page to exist before it clicks
    // cmdTransfer, and for the dialog's window before anything is measured.
    QStringList script{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - report2010"),
                       QStringLiteral("menu mnuOpenBankReport"), QStringLiteral("waitfile ") + bankPage,
                       QStringLiteral("click cmdTransfer"), QStringLiteral("window frmTransfer")};
    const QStringList moments{QStringLiteral("opened"), QStringLiteral("target")};
    for (const QString& when : moments) {
        // Only the second round moves the cursor, so the first three dumps show the dialog as it
        // opened.
        if (when == QLatin1String("target"))
            script << QStringLiteral("focus msfg") << QStringLiteral("key Down");
        script << geometry(QStringLiteral("frameTitle_0"), when) << geometry(QStringLiteral("frameTitle_1"), when)
               << geometry(QStringLiteral("msfg"), when);
    }
    script << QStringLiteral("click cmdCancel");
    // The sixth and last dump of the script: once it exists, the five before it have been asked
    // for and passed.
    const QString last = run.path(QStringLiteral("msfgtarget.txt"));
    QVERIFY(run.start(script, {{QStringLiteral("QT_QPA_PLATFORM"), run.offscreenOf(screen)}}));
    // The wait also ends when the program stops or reports a step it could not do, so such a run
    // fails at once instead of after the full 180000 ms. Hence the file's existence is asked again
    // afterwards.
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(last) || run.process.state() != QProcess::Running
               || run.messages().contains(QStringLiteral("script: cannot"));
    }, 180000) && QFile::exists(last),
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readAllStandardError())));

    for (const QString& when : moments) {
        const auto grid = rects(run.read(QStringLiteral("msfg") + when + QStringLiteral(".txt")));
        const QRect dialog = grid.value(QStringLiteral("window"));
        // Guards the checks below: a dump without a window line fails here.
        QVERIFY(!dialog.isEmpty());
        QRect side[2];
        for (int i = 0; i < 2; ++i) {
            side[i] = rects(run.read(QStringLiteral("frameTitle_%1%2.txt").arg(i).arg(when))).value(QStringLiteral("widget"));
            const QString what = QStringLiteral("%1: side %2 at %3 in a dialog of %4")
                                     .arg(when).arg(i).arg(show(side[i]), show(dialog));
            QVERIFY2(!side[i].isEmpty() && dialog.contains(side[i]), qPrintable(what));
            // on its title row, clear of the headings, the lines and the separator
            const QRect title = grid.value(QStringLiteral("row%1").arg(4 * i));
            // QRect's bottom() is the last row of pixels inside the rectangle, so equal edges
            // still count as within the title row.
            QVERIFY2(side[i].top() >= title.top() && side[i].bottom() <= title.bottom(),
                     qPrintable(what + QStringLiteral(", title row ") + show(title)));
            const QRect line = grid.value(QStringLiteral("row%1").arg(4 * i + 2));
            QVERIFY2(dialog.contains(line), qPrintable(what + QStringLiteral(", line ") + show(line)));
        }
        QVERIFY2(!side[0].intersects(side[1]),
                 qPrintable(when + QStringLiteral(": ") + show(side[0]) + QStringLiteral(" and ") + show(side[1])));
        // Rows 0 and 4 are left out because the side rows belong there; every other row must stay
        // uncovered by both.
        for (int r : {1, 2, 3, 5, 6})
            for (const QRect& s : side)
                QVERIFY2(!s.intersects(grid.value(QStringLiteral("row%1").arg(r))),
                         qPrintable(when + QStringLiteral(": side at ") + show(s) + QStringLiteral(" covers row %1").arg(r)));
    }
}

// No widget is created in this process, only in the program it starts, so no GUI application is
// needed here.
QTEST_GUILESS_MAIN(tst_transferplace_e2e)
#include "tst_transferplace_e2e.moc"
