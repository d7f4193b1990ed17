// The daily summary in the real program, driven by its test script: the Reports command turns
// the bank grid into the day grid, where a day without lines carries the balance before it.
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

class tst_dailysummary_e2e : public QObject {
    Q_OBJECT
private slots:
    void dayGridThroughTheProgram();
    void doubleClickStartsARefusedDetailCopy();
};

void tst_dailysummary_e2e::dayGridThroughTheProgram()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    const QString dump = run.path(QStringLiteral("days.txt"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuDailySummary"),
                       QStringLiteral("grid msfgBank ") + dump},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    // The dump is written once the day grid shows: its headings and 31 days.
    const auto dumpedRows = [&run] { return int(run.read(QStringLiteral("days.txt")).count(QLatin1Char('\n'))); };
    QVERIFY2(run.waitFor([&] {
        return dumpedRows() >= 33 || run.process.state() != QProcess::Running;
    }, 30000) && dumpedRows() >= 33,
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readAllStandardError())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QStringList rows = run.read(QStringLiteral("days.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 1 + 1 + 31);   // widths, headings, 1 .. 31 March
    const QStringList second = rows[3].split(QLatin1Char('\t'));
    QVERIFY2(second.contains(QStringLiteral("02/03/2024")), qPrintable(rows[3]));
    QVERIFY2(second.contains(QStringLiteral("7,500.00")), qPrintable(rows[3]));
}

// The double click on a day starts the `detail` copy of that day; this edition refuses it, the
// copy ends at once, and the main window stays usable (it answers a refresh and a dump after).
void tst_dailysummary_e2e::doubleClickStartsARefusedDetailCopy()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuDailySummary"),
                       QStringLiteral("dblclick msfgBank 5"),
                       QStringLiteral("reload"),
                       // The dump waits for the reload to end.
                       QStringLiteral("dump ") + run.path(QStringLiteral("main.txt")),
                       QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("days.txt"))},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.waitFor([&] { return run.messages().contains(QStringLiteral("wrong option")); }),
             qPrintable(run.messages()));
    // The window still reloads and shows its days.
    QVERIFY2(run.waitFor([&] { return run.read(QStringLiteral("days.txt")).contains(QStringLiteral("05/03/2024")); }),
             qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

QTEST_GUILESS_MAIN(tst_dailysummary_e2e)
#include "tst_dailysummary_e2e.moc"
