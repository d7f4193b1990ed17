// The bank consolidation in the real program, driven by its test script: the Reports menu opens
// the window over the files of merge.ini; a listed file that is missing is named once and shown
// as unavailable without leaving the list; a list with a gap ends at the gap and is written back
// whole and closed; the page shows the files' balances; the print goes to a landscape PDF and the export
// writes the page with its graph images beside it; a listed file with a password is asked for
// in the report and again in the transfer opened from it.
#include "platform/Connection.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <unistd.h>

namespace {

const char* const kAlpha = R"(
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 1000);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'שכר');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-03-01', ' ', 'מכירה', 12500, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-12', ' ', 'שכר', 0, 4000, 1, ' ', 'ללא צבע', 0, 0);
)";

const char* const kGamma = R"(
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 0);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-03-11', ' ', 'מכירה', 777, 0, 1, ' ', 'ללא צבע', 0, 0);
)";

void writeIni(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The main file, alpha and gamma in the run's data folder; merge.ini lists what iniFiles says
// (%1 alpha, %2 gamma). Returns the path of the report page the window writes.
QString prepare(testsupport::ProgramRun& run, const QString& iniFiles, QString* alpha = nullptr)
{
    testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    const QString a = testsupport::buildCfxFromSql(run.env.data, QString::fromUtf8(kAlpha), QStringLiteral("alpha.cfx"));
    const QString g = testsupport::buildCfxFromSql(run.env.data, QString::fromUtf8(kGamma), QStringLiteral("gamma.cfx"));
    if (alpha)
        *alpha = a;
    writeIni(run.env.prog + QStringLiteral("/merge.ini"), QStringLiteral("[files]\n") + QString(iniFiles).arg(a, g));
    return QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
}

QStringList openReport(const testsupport::ProgramRun& run)
{
    return {QStringLiteral("stay"), QStringLiteral("open ") + run.env.data + QStringLiteral("/basic.cfx"),
            QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuOpenBankReport")};
}

QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(testsupport::testWaitLimit());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_bankreport_e2e : public QObject {
    Q_OBJECT
private slots:
    void missingFileStaysListed();
    void listEndsAtTheGap();
    void protectedFileInTheReportAndTheTransfer();
    void fullTempFolderSaysThereIsNoReport();
};

void tst_bankreport_e2e::missingFileStaysListed()
{
    testsupport::ProgramRun run;
    const QString missing = run.env.data + QStringLiteral("/gone.cfx");
    const QString ini = run.env.prog + QStringLiteral("/merge.ini");
    const QString page = prepare(run, QStringLiteral("file1=%1\nfile2=") + missing + QStringLiteral("\nfile3=%2\n"));
    const QString pdf = run.path(QStringLiteral("report.pdf"));
    const QString exported = run.env.data + QStringLiteral("/export #1%41.htm");
    QVERIFY(run.start(openReport(run) + QStringList{
                       QStringLiteral("waitfile ") + page, QStringLiteral("wait 2500"),
                       QStringLiteral("text lstFiles ") + run.path(QStringLiteral("list.txt")),
                       QStringLiteral("page wb ") + run.path(QStringLiteral("page.html")),
                       QStringLiteral("printto ") + pdf, QStringLiteral("click cmdPrintPreview"),
                       QStringLiteral("waitfile ") + pdf, QStringLiteral("click cmdExport"),
                       QStringLiteral("open ") + exported, QStringLiteral("waitfile ") + exported,
                       QStringLiteral("wait 500")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-10")}}));
    // The export is the page and its graphs beside it: the test waits for the page and for each
    // graph to read whole, whichever the program writes last.
    const QString graphs = run.env.data + QStringLiteral("/export #1%41_files/");
    const QStringList pictures{graphs + QStringLiteral("separateGraphs.bmp"), graphs + QStringLiteral("totalGraph.bmp")};
    const auto exportWritten = [&] {
        return QFile::exists(exported)
               && std::all_of(pictures.begin(), pictures.end(), [](const QString& f) { return !QImage(f).isNull(); });
    };
    QVERIFY2(run.waitFor([&] { return exportWritten() || run.process.state() != QProcess::Running; }),
             qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    // One warning naming the missing file; the file stays listed, shown as unavailable.
    const QString messages = run.messages();
    QCOMPARE(messages.count(QStringLiteral("אינו קיים")), 1);
    QVERIFY(messages.contains(missing));
    QCOMPARE(run.read(QStringLiteral("list.txt")), QStringLiteral("alpha\ngone (לא זמין)\ngamma"));
    QCOMPARE(readAll(ini).count(QRegularExpression(QStringLiteral("^file\\d+="),
                                                   QRegularExpression::MultilineOption)), 4);
    QVERIFY(readAll(ini).contains(QStringLiteral("file2=") + missing));

    // The page: today - 3 = 7 March .. today + 60; alpha's balance 12,500 until the 12th.
    const QString html = run.read(QStringLiteral("page.html"));
    QVERIFY2(html.contains(QStringLiteral("alpha")) && html.contains(QStringLiteral("gamma")), qPrintable(html.left(2000)));
    QVERIFY(!html.contains(QStringLiteral(">gone<")));
    QVERIFY(html.contains(QStringLiteral("12,500")));
    QVERIFY(html.contains(QStringLiteral("13,277")));   // total after gamma's income on the 11th

    // The print: a landscape PDF that reads.
    const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
    const auto m = size.match(tool(QStringLiteral("pdfinfo"), {pdf}));
    QVERIFY(m.hasMatch());
    QVERIFY2(m.captured(1).toDouble() > m.captured(2).toDouble(), "pages are not landscape");
    const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("alpha")) && text.contains(QStringLiteral("12,500")), qPrintable(text.left(800)));

    // The export: the page and its graphs beside it, the folder's name ("#", "%" and a blank in
    // it) encoded in the page's addresses.
    const QString exportedHtml = readAll(exported);
    QVERIFY(exportedHtml.contains(QStringLiteral("charset=utf-8")));
    QVERIFY2(exportedHtml.contains(QStringLiteral("src=\"export%20%231%2541_files/separateGraphs.bmp\"")),
             qPrintable(exportedHtml.right(600)));
    for (const QString& image : pictures) {
        const QImage picture(image);
        QVERIFY2(!picture.isNull() && picture.width() > 100, qPrintable(image));
    }
}

void tst_bankreport_e2e::listEndsAtTheGap()
{
    testsupport::ProgramRun run;
    QString alpha;
    const QString ini = run.env.prog + QStringLiteral("/merge.ini");
    const QString page = prepare(run, QStringLiteral("file1=%1\nfile3=%2\n\n[other]\nfile3=kept\n"), &alpha);
    QVERIFY(run.start(openReport(run) + QStringList{
                       QStringLiteral("waitfile ") + page,
                       QStringLiteral("text lstFiles ") + run.path(QStringLiteral("list.txt"))},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-10")}}));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(run.path(QStringLiteral("list.txt"))) || run.process.state() != QProcess::Running;
    }), qPrintable(run.messages()));
    QCOMPARE(run.read(QStringLiteral("list.txt")), QStringLiteral("alpha"));
    const QString text = readAll(ini);
    QVERIFY2(text.contains(QStringLiteral("file1=") + alpha), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("file2=\\s*(\n|$)"))), qPrintable(text));
    // The list is written whole: the key behind the gap goes, the other section stays.
    QCOMPARE(text, QStringLiteral("[files]\nfile1=") + alpha + QStringLiteral("\nfile2=\n\n[other]\nfile3=kept\n"));
    QVERIFY(run.messages().isEmpty() || !run.messages().contains(QStringLiteral("אזהרה")));
}

// A listed file with a password: the report asks it, refuses a wrong one and asks again, and
// includes the file with the right one. The transfer opened from the report is a window of its
// own: it asks again before it takes the file, and a cancel leaves its side empty.
void tst_bankreport_e2e::protectedFileInTheReportAndTheTransfer()
{
    testsupport::ProgramRun run;
    QString alpha;
    const QString page = prepare(run, QStringLiteral("file1=%1\nfile2=%2\n"), &alpha);
    {
        platform::Connection c;
        c.open(alpha);
        c.execute(QStringLiteral("UPDATE Defaults SET Password = 'Sod7'"));
        // What the transfer needs of a file: a reset line and the types 1 and 2.
        c.execute(QStringLiteral("UPDATE dunmar SET zee = 'ZZZZZZZZZZ' WHERE id = 1"));
        c.executeScript(QStringLiteral("INSERT INTO TypesCategories VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 0);"
                                       "INSERT INTO Types VALUES (1, 'העברה', 1), (2, 'צ''ק', 2);"));
    }
    const QByteArray alphaBefore = testsupport::fileBytes(alpha);
    const QString chosen = run.path(QStringLiteral("chosen.txt"));
    const QStringList password{QStringLiteral("window frmPassword"), QStringLiteral("focus txtPassw")};
    QVERIFY(run.start(openReport(run) + password
                          + QStringList{QStringLiteral("type sod7"), QStringLiteral("click cmdOK")} + password
                          + QStringList{QStringLiteral("type Sod7"), QStringLiteral("click cmdOK"),
                                        QStringLiteral("waitfile ") + page, QStringLiteral("waitpage wb 12,500"),
                                        QStringLiteral("page wb ") + run.path(QStringLiteral("page.html")),
                                        QStringLiteral("click cmdTransfer"), QStringLiteral("window frmTransfer"),
                                        QStringLiteral("click cmdBrowse_1"), QStringLiteral("open ") + alpha,
                                        QStringLiteral("window frmPassword"), QStringLiteral("click cmdCancel"),
                                        QStringLiteral("text txtFileName_1 ") + run.path(QStringLiteral("cancelled.txt")),
                                        QStringLiteral("click cmdBrowse_1"), QStringLiteral("open ") + alpha}
                          + password
                          + QStringList{QStringLiteral("type Sod7"), QStringLiteral("click cmdOK"),
                                        QStringLiteral("text txtFileName_1 ") + chosen,
                                        QStringLiteral("click cmdCancel")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-10")}}));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(chosen) || run.process.state() != QProcess::Running
               || run.messages().contains(QStringLiteral("script: cannot"));
    }) && QFile::exists(chosen), qPrintable(run.messages()));
    QCOMPARE(run.messages().count(QStringLiteral("\tהסיסמה שגויה")), 1);
    const QString html = run.read(QStringLiteral("page.html"));
    QVERIFY2(html.contains(QStringLiteral("alpha")) && html.contains(QStringLiteral("12,500")), qPrintable(html.left(2000)));
    QCOMPARE(run.read(QStringLiteral("cancelled.txt")), QString());
    QCOMPARE(run.read(QStringLiteral("chosen.txt")), QStringLiteral("alpha"));
    QCOMPARE(testsupport::fileBytes(alpha), alphaBefore);
}

// With the temp folder full (where the merged database, the graphs and the page go), the window
// says in the words of every report window that there is no report to show, and shows the same
// in place of the page.
void tst_bankreport_e2e::fullTempFolderSaysThereIsNoReport()
{
    testsupport::ProgramRun run;
    const QString page = prepare(run, QStringLiteral("file1=%1\nfile2=%2\n"));
    auto environment = testsupport::preloading(testsupport::fullDiskLibrary(),
                                               {{QStringLiteral("FULL_DISK_FILES"), QFileInfo(page).path() + QLatin1Char('/')}});
    environment.insert(QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-10"));
    QVERIFY(run.start(openReport(run) + QStringList{QStringLiteral("waitpage wb id=\"notWritten\""),
                                                    QStringLiteral("page wb ") + run.path(QStringLiteral("page.html"))},
                      environment));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(run.path(QStringLiteral("page.html"))) || run.process.state() != QProcess::Running;
    }), qPrintable(run.messages()));
    const QString said = QStringLiteral("לא ניתן היה לכתוב את דף הדוח בתיקייה הזמנית, ולכן אין דוח להציג: אין מקום פנוי בדיסק.");
    QVERIFY2(run.messageTexts().contains(said), qPrintable(run.messages()));
    QVERIFY2(run.read(QStringLiteral("page.html")).contains(said), qPrintable(run.read(QStringLiteral("page.html"))));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

QTEST_GUILESS_MAIN(tst_bankreport_e2e)
#include "tst_bankreport_e2e.moc"
