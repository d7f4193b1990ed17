// The period report in the real program, driven by its test script: the Reports menu opens the
// monthly report with its default range; a zero cell opens the add-line dialog, whose line
// (apostrophe kept) is in the rebuilt report; a non-zero cell starts a copy that this edition
// refuses, and the window stays usable; printing writes a PDF; closing leaves no page behind and
// the main window usable.
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include "platform/Connection.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

class tst_periodreport_e2e : public QObject {
    Q_OBJECT
private slots:
    void reportThroughTheProgram();
};

void tst_periodreport_e2e::reportThroughTheProgram()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"));
    const auto linkOf = [](const QString& code, bool nonZero) {
        return QStringLiteral("Array.from(document.querySelectorAll('#divscr a.sumlink')).filter(function(a){"
                              "var h=a.getAttribute('href');return h.indexOf(\"'%1',\")>0&&h.endsWith(',%2)');})[1].click()")
            .arg(code)
            .arg(nonZero ? 1 : 0);
    };
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - report2010"), QStringLiteral("menu mnuOpenMonthKindReport"),
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("text txtFrom ") + run.path(QStringLiteral("from.txt")),
                       QStringLiteral("text txtTo ") + run.path(QStringLiteral("to.txt")),
                       QStringLiteral("js wbReport1 ") + linkOf(QStringLiteral("+1"), false),
                       QStringLiteral("window הוספת שורה"), QStringLiteral("focus txtDate"),
                       QStringLiteral("type 20/04/2010"), QStringLiteral("focus txtIn"), QStringLiteral("type 777"),
                       QStringLiteral("focus txtDetails"), QStringLiteral("type it's"), QStringLiteral("click cmdOK"),
                       QStringLiteral("click optKindsOrTypes1"),   // after the rebuild
                       QStringLiteral("page wbReport1 ") + run.path(QStringLiteral("after.html")),
                       QStringLiteral("printto ") + run.path(QStringLiteral("report.pdf")),
                       QStringLiteral("click cmdPrintPreview"),
                       QStringLiteral("waitfile ") + run.path(QStringLiteral("report.pdf")),
                       // The window waits disabled for the copy; Close can be clicked once it is
                       // usable again.
                       QStringLiteral("js wbReport1 ") + linkOf(QStringLiteral("+1"), true),
                       QStringLiteral("click cmdClose"),
                       QStringLiteral("dump ") + run.path(QStringLiteral("main.txt"))}));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(run.path(QStringLiteral("main.txt"))) || run.process.state() != QProcess::Running;
    }, 120000) && QFile::exists(run.path(QStringLiteral("main.txt"))),
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readAllStandardError())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    QCOMPARE(run.read(QStringLiteral("from.txt")).trimmed(), QStringLiteral("15/03/2010"));
    QCOMPARE(run.read(QStringLiteral("to.txt")).trimmed(), QStringLiteral("31/12/2010"));
    // The added line: on the open file, as typed, and in the rebuilt report.
    platform::Connection cn;
    cn.open(cfx);
    const auto line = cn.queryOne(QStringLiteral("SELECT * FROM dunmar WHERE \"in\"=777"));
    QVERIFY(line);
    QCOMPARE(line->text(QStringLiteral("detail")), QStringLiteral("it's"));
    QCOMPARE(line->text(QStringLiteral("kind")), QStringLiteral("+0"));
    QCOMPARE(line->text(QStringLiteral("date")).left(10), QStringLiteral("2010-04-20"));
    QVERIFY2(run.read(QStringLiteral("after.html")).contains(QStringLiteral(">777<")), "the rebuilt report lacks the line");
    // The copy for the non-zero cell was refused by this edition.
    QVERIFY2(run.messages().contains(QStringLiteral("wrong option")), qPrintable(run.messages()));
    QVERIFY(QFile(run.path(QStringLiteral("report.pdf"))).size() > 0);
    // No page is left in the temp folders.
    QDirIterator pages(run.env.root.path(), {QStringLiteral("*Report.htm"), QStringLiteral("*List.htm")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QVERIFY2(!pages.hasNext(), qPrintable(pages.hasNext() ? pages.next() : QString()));
}

QTEST_GUILESS_MAIN(tst_periodreport_e2e)
#include "tst_periodreport_e2e.moc"
