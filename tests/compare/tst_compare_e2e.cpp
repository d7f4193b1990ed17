// The comparison window in the real program, driven by its test script: opened from the Actions
// menu on one file, then with a second file of more kinds and other types in the second slot; the
// pages' rows, the worked cells, ticking kinds off, a refused period, saving and printing; a
// second file with a password; the main window's mode after the comparison.
#include "model/ExitStatus.h"
#include "support/CoordRun.h"
#include "support/Fixtures.h"
#include "support/PageCells.h"
#include "support/ProgramRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The rows of every table with that id in a page's HTML, each row's HTML.
QList<QStringList> tableRows(const QString& html, const QString& id)
{
    QList<QStringList> tables;
    const QString open = QStringLiteral("id=\"%1\"").arg(id);
    qsizetype at = html.indexOf(open);
    while (at >= 0) {
        const qsizetype end = html.indexOf(QStringLiteral("</table>"), at);
        const QString body = html.mid(at, end - at);
        QStringList rows = body.split(QStringLiteral("<tr"));
        rows.removeFirst();
        tables << rows;
        at = html.indexOf(open, end);
    }
    return tables;
}

QString text(const QString& cellHtml)
{
    return testsupport::pageCellText(QStringLiteral("<tr") + cellHtml);
}

bool hidden(const QString& rowHtml)
{
    static const QRegularExpression re(QStringLiteral("^\\s*style=\"display:\\s*none"), QRegularExpression::CaseInsensitiveOption);
    return re.match(rowHtml).hasMatch();
}

QString cls(const QString& rowHtml)
{
    static const QRegularExpression re(QStringLiteral("class=\"(\\w+)\""));
    return re.match(rowHtml).captured(1);
}

} // namespace

class tst_compare_e2e : public QObject {
    Q_OBJECT
private slots:
    void twoFilesThroughTheWindow();
    void protectedFileAsksItsPassword();
    void bankCoordinationAfterTheComparison();
    void fileReplacedMeanwhileIsCheckedAgain_data();
    void fileReplacedMeanwhileIsCheckedAgain();
};

// Closing the comparison gives the main window back its mode: the first press of "התאמת בנק"
// after it starts the coordination.
void tst_compare_e2e::bankCoordinationAfterTheComparison()
{
    testsupport::CoordRun run;
    run.start({QStringLiteral("menu mnuCompare"), QStringLiteral("waitpage wbReport_1 data-shown=\"1\""),
               QStringLiteral("click cmdClose"), QStringLiteral("window דונמר - coord"),
               QStringLiteral("click cmdBankCoordination"),
               // shown only once the coordination is open
               QStringLiteral("focus cmdExitCoordination"),
               QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("button.txt")),
               QStringLiteral("answer no")});
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QVERIFY(QFile::exists(run.path(QStringLiteral("button.txt"))));
}

void tst_compare_e2e::twoFilesThroughTheWindow()
{
    testsupport::ProgramRun run;
    const QString a = testsupport::buildFixture(run.env.data, QStringLiteral("compare-a.sql"));
    const QString b = testsupport::buildFixture(run.env.data, QStringLiteral("compare-b.sql"));
    const QString pdf = run.path(QStringLiteral("printed.pdf"));
    const QString saved = run.path(QStringLiteral("saved.htm"));
    const QString js = QStringLiteral("js wbList_1 document.querySelectorAll('[id=\"chkKind\"]')[%1].click()");
    const QString lastDone = run.path(QStringLiteral("last.html"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + a,
                       QStringLiteral("window דונמר - compare-a"), QStringLiteral("menu mnuCompare"),
                       QStringLiteral("waitpage wbReport_1 data-shown=\"1\""),
                       QStringLiteral("page wbReport_1 ") + run.path(QStringLiteral("same.html")),
                       QStringLiteral("click cmdBrowse_1"), QStringLiteral("open ") + b,
                       QStringLiteral("click cmdShow"),
                       QStringLiteral("waitpage wbReport_1 data-shown=\"2\""),
                       QStringLiteral("page wbReport_1 ") + run.path(QStringLiteral("two.html")),
                       // untick -1, -2 and -15: -3 alone is left on the expense side
                       js.arg(1), js.arg(2), js.arg(15),
                       QStringLiteral("waitpage wbReport_1 totalkindexpensestd\" style=\"direction: ltr; text-align: right;\">50%<"),
                       QStringLiteral("page wbReport_1 ") + run.path(QStringLiteral("one.html")),
                       js.arg(3),
                       QStringLiteral("waitpage wbReport_1 totalkindexpensestd\" style=\"direction: ltr; text-align: right;\">0<"),
                       QStringLiteral("page wbReport_1 ") + run.path(QStringLiteral("none.html")),
                       QStringLiteral("js wbList_1 document.body.setAttribute('data-expenses', "
                                      "document.getElementById('chkExpenses').checked)"),
                       QStringLiteral("page wbList_1 ") + run.path(QStringLiteral("list.html")),
                       QStringLiteral("printto ") + pdf, QStringLiteral("click cmdPrintPreview"),
                       QStringLiteral("waitfile ") + pdf,
                       QStringLiteral("click cmdSave"), QStringLiteral("open ") + saved,
                       QStringLiteral("waitfile ") + saved,
                       QStringLiteral("focus txtTo_0"), QStringLiteral("key Ctrl+A"), QStringLiteral("type 01/01/2020"),
                       QStringLiteral("click cmdShow"),
                       QStringLiteral("page wbReport_1 ") + lastDone,
                       QStringLiteral("click cmdClose")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-04-01")}}));
    const QString pageFile = run.env.tmp + QStringLiteral("/dunmar-%1/kindReport.htm").arg(::getuid());
    QVERIFY2(run.waitFor([&] {
        return (QFile::exists(lastDone) && !QFile::exists(pageFile)) || run.process.state() != QProcess::Running
               || run.messages().contains(QStringLiteral("script: cannot"));
    }), qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QVERIFY2(!QFile::exists(pageFile), "closing the window deletes its pages");

    // One file in both slots: 30 kinds, every difference 0.
    const QList<QStringList> same = tableRows(run.read(QStringLiteral("same.html")), QStringLiteral("tblperiodsums"));
    QCOMPARE(same.size(), 8);   // four columns, on screen and in print
    QCOMPARE(same[0].size(), 30 + 5);
    for (const QString& row : same[2]) {
        if (!hidden(row) && cls(row).endsWith(QLatin1String("difftd")))
            QCOMPARE(cls(row), QStringLiteral("nodifftd"));
    }

    // Two files: the larger kind list (one warning), the type view refused.
    const QString log = run.messages();
    QCOMPARE(log.count(QStringLiteral("תבוצע השוואה לפי רשימת הסיווגים הגדולה יותר")), 1);
    QVERIFY(log.contains(QStringLiteral("הסוגים בשני הקבצים אינם זהים")));
    const QList<QStringList> two = tableRows(run.read(QStringLiteral("two.html")), QStringLiteral("tblperiodsums"));
    QCOMPARE(two.size(), 8);
    for (const QStringList& table : two)
        QCOMPARE(table.size(), 32 + 5);
    const QList<QStringList> names = tableRows(run.read(QStringLiteral("two.html")), QStringLiteral("tblperiodkinds"));
    QCOMPARE(names.size(), 2);
    // Rows: 0 opening, 1 … 16 the expense kinds -0 … -15, 17 their total, 18 … 33 +0 … +15.
    struct Row {
        int row;
        QString diff, cls, percent;
    };
    const QList<Row> expected = {
        {2, QStringLiteral("-50"), QStringLiteral("posdifftd"), QStringLiteral("-25%")},   // -1: 200 -> 150
        {3, QStringLiteral("80"), QStringLiteral("negdifftd"), QString()},                 // -2: 0 -> 80
        {4, QStringLiteral("50"), QStringLiteral("negdifftd"), QStringLiteral("50%")},     // -3: 100 -> 150
        {19, QStringLiteral("-40"), QStringLiteral("negdifftd"), QStringLiteral("-100%")}, // +1: 40 -> 0
    };
    for (const Row& r : expected) {
        QCOMPARE(text(two[2][r.row]), r.diff);
        QCOMPARE(cls(two[2][r.row]), r.cls);
        QCOMPARE(text(two[3][r.row]), r.percent);
        QVERIFY(!hidden(two[0][r.row]));
    }
    QVERIFY(hidden(two[0][5]));                         // -4: no movement in either file
    QVERIFY(!hidden(two[0][16]));                       // -15: only the second file has it
    QVERIFY2(text(names[0][16]).contains(QStringLiteral("הוצאה 15")), qPrintable(names[0][16]));

    // -3 alone: the expense totals 100 and 150, the difference 50 and 50%.
    const QList<QStringList> one = tableRows(run.read(QStringLiteral("one.html")), QStringLiteral("tblperiodsums"));
    QCOMPARE(text(one[0][17]), QStringLiteral("100"));
    QCOMPARE(text(one[1][17]), QStringLiteral("150"));
    QCOMPARE(text(one[2][17]), QStringLiteral("50"));
    QCOMPARE(text(one[3][17]), QStringLiteral("50%"));
    QVERIFY(hidden(one[0][2]) && hidden(one[4][2]));    // -1 hidden on screen and in print
    QVERIFY(!hidden(one[0][17]));

    // No expense kind ticked: the total row hidden, the side box unticked.
    const QList<QStringList> none = tableRows(run.read(QStringLiteral("none.html")), QStringLiteral("tblperiodsums"));
    for (const QStringList& table : none)
        QVERIFY(hidden(table[17]));
    const QString list = run.read(QStringLiteral("list.html"));
    QVERIFY2(list.contains(QStringLiteral("data-expenses=\"false\"")), qPrintable(list.left(400)));

    // The period refused: the first slot named, nothing rebuilt.
    QVERIFY2(log.contains(QStringLiteral("שגיאה\tתאריך הסיום של התקופה הראשון")), qPrintable(log));
    QVERIFY(run.read(QStringLiteral("last.html")).contains(QStringLiteral("data-shown=\"2\"")));

    // Saved and printed.
    QVERIFY(QFile(saved).size() > 1000);
    QVERIFY(run.read(QStringLiteral("saved.htm")).contains(QStringLiteral("השוואה לפי סיווגים")));
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(5) == "%PDF-");
}

// A second file with a password: the prompt comes, a wrong password is refused and asked again, a
// cancel leaves the slot as it was; the right one compares the file, and the window does not ask
// again for it.
void tst_compare_e2e::protectedFileAsksItsPassword()
{
    testsupport::ProgramRun run;
    const QString a = testsupport::buildFixture(run.env.data, QStringLiteral("compare-a.sql"));
    const QString locked = testsupport::buildCfxFromSql(
        run.env.data,
        testsupport::fixtureText(QStringLiteral("compare-b.sql")) + QStringLiteral("UPDATE Defaults SET Password = 'Sod7';"),
        QStringLiteral("locked.cfx"));
    const QByteArray lockedBefore = testsupport::fileBytes(locked);
    const QString again = run.path(QStringLiteral("again.txt"));
    const QStringList browse{QStringLiteral("click cmdBrowse_1"), QStringLiteral("open ") + locked};
    QVERIFY(run.start(QStringList{QStringLiteral("stay"), QStringLiteral("open ") + a,
                                  QStringLiteral("window דונמר - compare-a"), QStringLiteral("menu mnuCompare"),
                                  QStringLiteral("waitpage wbReport_1 data-shown=\"1\"")}
                          + browse
                          + QStringList{QStringLiteral("window frmPassword"), QStringLiteral("focus txtPassw"),
                                        QStringLiteral("type sod7"), QStringLiteral("click cmdOK"),
                                        QStringLiteral("window frmPassword"), QStringLiteral("click cmdCancel"),
                                        QStringLiteral("text txtFileName_1 ") + run.path(QStringLiteral("cancelled.txt"))}
                          + browse
                          + QStringList{QStringLiteral("window frmPassword"), QStringLiteral("focus txtPassw"),
                                        QStringLiteral("type Sod7"), QStringLiteral("click cmdOK"),
                                        QStringLiteral("click cmdShow"),
                                        QStringLiteral("waitpage wbReport_1 data-shown=\"2\""),
                                        QStringLiteral("page wbReport_1 ") + run.path(QStringLiteral("two.html")),
                                        QStringLiteral("click cmdBrowse_1"), QStringLiteral("open ") + a}
                          + browse
                          // the choice taken (a prompt, had one come, would keep the slot's file)
                          + QStringList{QStringLiteral("property txtFileName_1 text locked"),
                                        QStringLiteral("text txtFileName_1 ") + again},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-04-01")}}));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(again) || run.process.state() != QProcess::Running
               || run.messages().contains(QStringLiteral("script: cannot"));
    }) && QFile::exists(again), qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    const QString log = run.messages();
    QCOMPARE(log.count(QStringLiteral("\tהסיסמה שגויה")), 1);
    QCOMPARE(run.read(QStringLiteral("cancelled.txt")), QStringLiteral("compare-a"));   // the slot kept its file
    QVERIFY(run.read(QStringLiteral("two.html")).contains(QStringLiteral("הוצאה 15")));   // the locked file's kind
    QCOMPARE(run.read(QStringLiteral("again.txt")), QStringLiteral("locked"));   // asked once in the window
    QCOMPARE(testsupport::fileBytes(locked), lockedBefore);   // only read
}

void tst_compare_e2e::fileReplacedMeanwhileIsCheckedAgain_data()
{
    QTest::addColumn<QString>("replacement");
    // moved over the file: another file at the path
    QTest::newRow("mv") << QStringLiteral("mv");
    // written over it in place: the same file written anew, its time of change set apart from
    // the one checked
    QTest::newRow("written in place, its time apart") << QStringLiteral("time apart");
    // copied over it with the copy's times, which were set to those of the file checked: the same
    // file, size, time of last change of its contents and change counter
    QTest::newRow("cp -p") << QStringLiteral("cp -p");
    // written over in place, the time of last change of its contents then set back to the one
    // checked
    QTest::newRow("touch -d") << QStringLiteral("touch -d");
}

// The file open in the main window is replaced by a copy damaged in an index, of the same size and
// change counter, while the comparison is open. The comparison opens it again when it shows its
// pages: the copy is checked then and refused as damaged, the run ends in order, and nothing is
// written to the copy (a detail typed next included).
void tst_compare_e2e::fileReplacedMeanwhileIsCheckedAgain()
{
    QFETCH(QString, replacement);
    testsupport::ProgramRun run;
    const QString a = testsupport::buildCfxFromSql(
        run.env.data,
        testsupport::fixtureText(QStringLiteral("compare-a.sql"))
            + QStringLiteral("CREATE INDEX dunmar_detail ON dunmar(detail);"),
        QStringLiteral("compare-a.cfx"));
    const QString twin = run.path(QStringLiteral("twin.cfx"));
    QVERIFY(testsupport::misindexedTwin(a, twin));
    const QByteArray damaged = testsupport::fileBytes(twin);
    const QString replaced = run.path(QStringLiteral("replaced"));
    const QString shown = run.path(QStringLiteral("shown.html"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + a,
                       QStringLiteral("window דונמר - compare-a"), QStringLiteral("menu mnuCompare"),
                       QStringLiteral("waitpage wbReport_1 data-shown=\"1\""),
                       QStringLiteral("page wbReport_1 ") + shown, QStringLiteral("waitfile ") + replaced,
                       QStringLiteral("click cmdShow"),
                       QStringLiteral("click cmdClose"), QStringLiteral("gone frmCompare"),
                       QStringLiteral("cell detail 2"), QStringLiteral("type typed-after"),
                       QStringLiteral("key Return"),
                       QStringLiteral("word close")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-04-01")}}));
    // The comparison has opened the file again and shown its pages.
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(shown) || run.process.state() != QProcess::Running;
    }) && QFile::exists(shown), qPrintable(run.messages()));
    const auto statOf = [](const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? std::optional(st) : std::nullopt;
    };
    const std::optional<struct stat> checked = statOf(a);
    QVERIFY(checked);
    // "@seconds.nanoseconds" of the time of last change of the contents of the file checked
    const QString checkedTime = QStringLiteral("@%1.%2")
                                    .arg(checked->st_mtim.tv_sec)
                                    .arg(checked->st_mtim.tv_nsec, 9, 10, QLatin1Char('0'));
    if (replacement == QLatin1String("mv")) {
        QVERIFY(::rename(QFile::encodeName(twin).constData(), QFile::encodeName(a).constData()) == 0);
    } else if (replacement == QLatin1String("time apart")) {
        QVERIFY(testsupport::writeFileBytes(a, damaged));
        QFile copied(a);
        QVERIFY(copied.open(QIODevice::ReadWrite)
                && copied.setFileTime(QFileInfo(a).lastModified().addDays(-1), QFileDevice::FileModificationTime));
    } else if (replacement == QLatin1String("cp -p")) {
        QCOMPARE(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), checkedTime, twin}), 0);
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), twin, a}), 0);
    } else {
        QVERIFY(testsupport::writeFileBytes(a, damaged));
        QCOMPARE(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), checkedTime, a}), 0);
    }
    if (replacement != QLatin1String("mv") && replacement != QLatin1String("time apart")) {
        // All that a program can keep is kept; only the time of change of the file moved.
        const std::optional<struct stat> now = statOf(a);
        QVERIFY(now);
        QCOMPARE(now->st_ino, checked->st_ino);
        QCOMPARE(now->st_size, checked->st_size);
        QCOMPARE(now->st_mtim.tv_sec, checked->st_mtim.tv_sec);
        QCOMPARE(now->st_mtim.tv_nsec, checked->st_mtim.tv_nsec);
    }
    QVERIFY(testsupport::fileBytes(a) == damaged);
    QVERIFY(testsupport::writeFileBytes(replaced, "1"));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    // The run ends as for a file refused when it is opened.
    QCOMPARE(run.process.exitCode(), int(model::ExitStatus::Refused));
    QVERIFY2(testsupport::fileBytes(a) == damaged, "nothing is written to the file");
    QVERIFY2(run.messages().contains(QStringLiteral("הקובץ פגום")), qPrintable(run.messages()));
}

QTEST_GUILESS_MAIN(tst_compare_e2e)
#include "tst_compare_e2e.moc"
