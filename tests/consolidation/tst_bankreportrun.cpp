// One computation over real files: what the merged database holds, which files take part
// (passwords, unreadable files), that the listed files are only read, the kinds and types that
// a drill-down copy would find, the page written from the report, and the list in merge.ini.
#include "consolidation/BankReportPage.h"
#include "consolidation/BankReportRun.h"
#include "consolidation/MergeList.h"
#include "consolidation/MergedKinds.h"
#include "platform/Connection.h"
#include "platform/IniFile.h"
#include "reports/ReportEngine.h"
#include "support/Fixtures.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QVector>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>

using namespace consolidation;

namespace {

// A file with nKinds income kinds, nLines lines in March 2024, the given credit and password and
// the type 2 numbered typeNum.
QString makeFile(const QString& folder, const QString& name, int nKinds, int nLines,
                 const QString& password = {}, int typeNum = 2)
{
    QString sql = QStringLiteral("INSERT INTO Defaults (Password, Credit) VALUES (%1, 500);\n")
                      .arg(password.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + password + QLatin1Char('\''));
    for (int i = 0; i < nKinds; ++i)
        sql += QStringLiteral("INSERT INTO category (id, category) VALUES ('+%1', 'kind %1');\n").arg(i);
    sql += QStringLiteral("INSERT INTO TypesCategories VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 0);\n"
                          "INSERT INTO Types VALUES (1, 'העברה', 1), (%1, 'צ''ק', 2);\n").arg(typeNum);
    for (int i = 0; i < nLines; ++i)
        sql += QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
                              "VALUES ('+1', '2024-03-%1', ' ', 'line', %2, 0, 1, ' ', 'ללא צבע', 0, 0);\n")
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(10 * (i + 1));
    return testsupport::buildCfxFromSql(folder, sql, name + QStringLiteral(".cfx"));
}

QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QVector<ListedFile> listed(const QStringList& paths)
{
    QVector<ListedFile> files;
    for (const QString& p : paths)
        files << ListedFile{p, 0, true, false};
    return files;
}

// SQLite's own opening of a file: the file at refusedPath is refused as to a process that has as
// many files open as it may.
QByteArray refusedPath;
sqlite3_syscall_ptr systemOpen = nullptr;

int openUnlessRefused(const char* file, int flags, int mode)
{
    if (refusedPath == file) {
        errno = EMFILE;
        return -1;
    }
    return reinterpret_cast<int (*)(const char*, int, int)>(systemOpen)(file, flags, mode);
}

PasswordCheck answerAll(bool ok, QStringList* asked = nullptr)
{
    return [ok, asked](platform::Connection& c, const QString& shortName) {
        const QString stored = c.scalar(QStringLiteral("SELECT Password FROM Defaults")).toString();
        if (asked && !stored.isEmpty())
            *asked << shortName;
        return stored.isEmpty() || ok;
    };
}

} // namespace

class tst_bankreportrun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void mergedDatabase();
    void cancelledPasswordLeavesTheFileOut();
    void unreadableFileIsMarked();
    void leftOutFileToldWhy_data();
    void leftOutFileToldWhy();
    void sourceOthersWriteIsReadAsItIs_data();
    void sourceOthersWriteIsReadAsItIs();
    void mergedKindsAndTypes();
    void page();
    void convertedFiguresRoundOnce_data();
    void convertedFiguresRoundOnce();
    void graphFolderNamesWithSigns();
    void mergeList();
};

void tst_bankreportrun::mergedDatabase()
{
    testsupport::TestEnv env;
    const QStringList paths{makeFile(env.data, QStringLiteral("alpha"), 12, 7),
                            makeFile(env.data, QStringLiteral("beta"), 15, 11),
                            makeFile(env.data, QStringLiteral("gamma"), 15, 5)};
    QVector<QByteArray> before;
    for (const QString& p : paths)
        before << digest(p);
    QVector<ListedFile> files = listed(paths);
    const RunResult run = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 31), answerAll(true),
                                           env.tmp + QLatin1Char('/'));
    QCOMPARE(run.report.nFiles(), 3);
    QCOMPARE(run.includedFileNames, QStringLiteral("alpha,beta,gamma"));
    QCOMPARE(run.mergedDbPath, env.tmp + QStringLiteral("/alpha,beta,gamma.cfx"));
    QVERIFY(!QFile::exists(env.tmp + QStringLiteral("/tempDunmarMerged.cfx")));
    QCOMPARE(run.kindsFileIndex, 1);   // 12, 15, 15 kinds: the second file's list

    platform::Connection merged;
    merged.openReadOnly(run.mergedDbPath);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM dunmar")).toInt(), 7 + 11 + 5);
    const int counts[] = {7, 11, 5};
    for (int k = 0; k < 3; ++k) {
        const QString table = QStringLiteral("dunmar%1").arg(k);
        QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), counts[k]);
        QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM dunmar WHERE zee = ?"), {QString::number(k)}).toInt(),
                 counts[k]);
        // The per-file copy keeps the file's ids; the union keeps them as the source id.
        QCOMPARE(merged.scalar(QStringLiteral("SELECT MAX(id) FROM ") + table).toInt(), counts[k]);
    }
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(DISTINCT id) FROM dunmar")).toInt(), 23);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM dunmar WHERE zee = '1' AND sourceId BETWEEN 1 AND 11")).toInt(), 11);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM category")).toInt(), 15);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM Defaults")).toInt(), 0);
    merged.close();
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(digest(paths[i]), before[i]);   // only read

    // A second run replaces the merged database of the same name.
    const RunResult again = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 31), {},
                                             env.tmp + QLatin1Char('/'));
    merged.openReadOnly(again.mergedDbPath);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM dunmar")).toInt(), 23);
}

void tst_bankreportrun::cancelledPasswordLeavesTheFileOut()
{
    testsupport::TestEnv env;
    QVector<ListedFile> files = listed({makeFile(env.data, QStringLiteral("open"), 3, 2),
                                        makeFile(env.data, QStringLiteral("locked"), 3, 4, QStringLiteral("secret")),
                                        makeFile(env.data, QStringLiteral("third"), 3, 6)});
    files[2].factor = 2;
    QStringList asked;
    RunResult run = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 10), answerAll(false, &asked),
                                     env.tmp + QLatin1Char('/'));
    QCOMPARE(asked, QStringList{QStringLiteral("locked")});
    QCOMPARE(run.report.nFiles(), 2);
    QCOMPARE(run.listedIndexOf, (QVector<int>{0, 2}));
    QCOMPARE(run.report.files[1].factor, 2.0);   // report index 1 is the third listed file
    platform::Connection merged;
    merged.openReadOnly(run.mergedDbPath);
    QVERIFY(merged.tableExists(QStringLiteral("dunmar1")));
    QVERIFY(!merged.tableExists(QStringLiteral("dunmar2")));
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM dunmar")).toInt(), 2 + 6);
    merged.close();

    // A run that asks nothing keeps the choice.
    run = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 10), {}, env.tmp + QLatin1Char('/'));
    QCOMPARE(run.report.nFiles(), 2);
    QVERIFY(!files[1].included);
}

void tst_bankreportrun::unreadableFileIsMarked()
{
    testsupport::TestEnv env;
    const QString garbage = env.data + QStringLiteral("/broken.cfx");
    QFile f(garbage);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a database, only text that looks like a file");
    f.close();
    QVector<ListedFile> files = listed({makeFile(env.data, QStringLiteral("good"), 3, 2), garbage});
    const RunResult run = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 10), answerAll(true),
                                           env.tmp + QLatin1Char('/'));
    QCOMPARE(run.report.nFiles(), 1);
    QCOMPARE(run.unreadable.size(), 1);
    QCOMPARE(run.unreadable[0].path, garbage);
    QVERIFY(!files[1].available);
    QCOMPARE(files.size(), 2);   // still listed

    // A file that fails only after its lines and its longer kind list went into the merged
    // database (it has no Defaults table, so its figures cannot be read) leaves nothing there;
    // the unreadable files are named in list order.
    const QString noDefaults = makeFile(env.data, QStringLiteral("nodefaults"), 5, 4);
    {
        platform::Connection c;
        c.open(noDefaults);
        c.execute(QStringLiteral("DROP TABLE Defaults"));
    }
    files = listed({noDefaults, files[0].path, garbage});
    for (ListedFile& file : files)
        file.included = true;
    const RunResult second = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 10), {}, env.tmp + QLatin1Char('/'));
    QCOMPARE(second.report.nFiles(), 1);
    QCOMPARE(second.listedIndexOf, QVector<int>{1});
    QCOMPARE(second.unreadable.size(), 2);
    QCOMPARE(second.unreadable[0].path, noDefaults);
    QCOMPARE(second.unreadable[1].path, garbage);
    QCOMPARE(second.kindsFileIndex, 0);
    platform::Connection merged;
    merged.openReadOnly(second.mergedDbPath);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM dunmar")).toInt(), 2);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM dunmar0")).toInt(), 2);
    QVERIFY(!merged.tableExists(QStringLiteral("dunmar1")));
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM category")).toInt(), 3);
}

void tst_bankreportrun::leftOutFileToldWhy_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<platform::DbFailure>("failure");
    QTest::newRow("no descriptor left to open it") << QStringLiteral("descriptors") << platform::DbFailure::TooManyOpenFiles;
    QTest::newRow("not a database") << QStringLiteral("text") << platform::DbFailure::NotADatabase;
}

// A file the run cannot open is left out, and the user is told which and why, in the words that
// every other failure of a file is told in.
void tst_bankreportrun::leftOutFileToldWhy()
{
    QFETCH(QString, why);
    QFETCH(platform::DbFailure, failure);
    testsupport::TestEnv env;
    const QString good = makeFile(env.data, QStringLiteral("a"), 3, 2);
    QString leftOut = makeFile(env.data, QStringLiteral("b"), 3, 2);
    if (why == QLatin1String("text")) {
        QFile f(leftOut);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("only text, in a file whose name ends in cfx");
    }
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    QVERIFY(vfs && vfs->xGetSystemCall && vfs->xSetSystemCall);
    if (why == QLatin1String("descriptors")) {
        systemOpen = vfs->xGetSystemCall(vfs, "open");
        refusedPath = QFile::encodeName(leftOut);
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(openUnlessRefused));
    }
    QVector<ListedFile> files = listed({good, leftOut});
    const RunResult run = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 10), answerAll(true),
                                           env.tmp + QLatin1Char('/'));
    vfs->xSetSystemCall(vfs, "open", nullptr);   // the system's own again
    refusedPath.clear();
    QCOMPARE(run.report.nFiles(), 1);
    QVERIFY(!files[1].available);
    QCOMPARE(run.unreadable.size(), 1);
    QCOMPARE(run.unreadable[0], (UnreadableFile{leftOut, platform::dbFailureText(failure)}));
    const QString message = unreadableFileMessage(run.unreadable[0]);
    QVERIFY2(message.startsWith(QStringLiteral("לא ניתן לקרוא את הקובץ, והוא לא ייכלל בדו\"ח:")), qPrintable(message));
    QVERIFY2(message.contains(leftOut) && message.contains(platform::dbFailureText(failure)), qPrintable(message));
}

void tst_bankreportrun::sourceOthersWriteIsReadAsItIs_data()
{
    QTest::addColumn<testsupport::SourceState>("state");
    QTest::newRow("in WAL mode") << testsupport::SourceState::Wal;
    QTest::newRow("another program writing") << testsupport::SourceState::HeldWriting;
    QTest::newRow("in WAL mode, another program writing") << testsupport::SourceState::WalHeldWriting;
}

// A source in WAL mode, or one that another program holds a write transaction on, is included
// with its committed lines and keeps its bytes.
void tst_bankreportrun::sourceOthersWriteIsReadAsItIs()
{
    QFETCH(testsupport::SourceState, state);
    testsupport::TestEnv env;
    const QStringList paths{makeFile(env.data, QStringLiteral("quiet"), 3, 2),
                            makeFile(env.data, QStringLiteral("busy"), 3, 4)};
    const auto writer = testsupport::putInState(paths[1], state);
    const QByteArray before = digest(paths[1]);
    QVector<ListedFile> files = listed(paths);
    const RunResult run = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 31), answerAll(true),
                                           env.tmp + QLatin1Char('/'));
    QVERIFY(run.unreadable.isEmpty());
    QCOMPARE(run.report.nFiles(), 2);
    QCOMPARE(run.report.files[1].income.value(3), qint64(4000));   // the line of 4 March; not the held one
    QCOMPARE(run.report.files[1].income.value(4), qint64(0));
    platform::Connection merged;
    merged.openReadOnly(run.mergedDbPath);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM dunmar1")).toInt(), 4);
    QCOMPARE(digest(paths[1]), before);
    if (writer) {
        // The other program may go on and commit.
        writer->execute(QStringLiteral("UPDATE dunmar SET out = 1 WHERE id = 1"));
        writer->commit();
    }
}

void tst_bankreportrun::mergedKindsAndTypes()
{
    testsupport::TestEnv env;
    const QStringList same{makeFile(env.data, QStringLiteral("it's"), 30, 1), makeFile(env.data, QStringLiteral("b"), 32, 1)};
    QVector<ListedFile> files = listed(same);
    RunResult run = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 2), answerAll(true), env.tmp + QLatin1Char('/'));
    QStringList warnings = updateMergedBanksData(run.mergedDbPath, same, {-4, 2.5});
    QCOMPARE(warnings, QStringList{QString::fromUtf8(kKindsLargestWarning)});
    platform::Connection merged;
    merged.openReadOnly(run.mergedDbPath);
    const QVector<platform::Row> banks = merged.query(QStringLiteral("SELECT * FROM mergedBanks ORDER BY \"index\""));
    QCOMPARE(banks.size(), 2);
    QCOMPARE(banks[0].text(QStringLiteral("fileName")), QStringLiteral("it's"));
    QCOMPARE(banks[0].number(QStringLiteral("conv")), -4.0);
    QCOMPARE(banks[1].integer(QStringLiteral("index")), 1);
    QCOMPARE(banks[1].number(QStringLiteral("conv")), 2.5);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM category")).toInt(), 32);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM Types")).toInt(), 2);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM TypesCategories")).toInt(), 2);
    merged.close();

    // Types that differ in one number: none are merged, and the warning says so.
    const QStringList differ{same[0], makeFile(env.data, QStringLiteral("c"), 30, 1, {}, 7)};
    files = listed(differ);
    run = runConsolidation(files, QDate(2024, 3, 1), QDate(2024, 3, 2), answerAll(true), env.tmp + QLatin1Char('/'));
    warnings = updateMergedBanksData(run.mergedDbPath, differ, {0, 0});
    QCOMPARE(warnings, QStringList{QString::fromUtf8(kTypesWarning)});
    merged.openReadOnly(run.mergedDbPath);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM Types")).toInt(), 0);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM TypesCategories")).toInt(), 0);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM category")).toInt(), 30);
}

// A factor converts the exact day sums, opening balance and credit; each figure shown is then
// rounded once to whole shekels, halves away from zero (not first to agorot): in the file's
// columns and in the total column alike.
void tst_bankreportrun::convertedFiguresRoundOnce_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("opening");   // agorot
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("credit");
    QTest::addColumn<QStringList>("shown");   // income, balance, excess
    // 80,325,481,855.81 x 3.7 = 297,204,282,866.497
    QTest::newRow("times 3.7") << 3.7 << qint64(0) << qint64(8'032'548'185'581) << qint64(0)
                               << QStringList{"297,204,282,866", "297,204,282,866", "297,204,282,866"};
    // 17,833.49 / 3 = 5,944.4967; less the credit, (17,833.49 - 3) / 3 = 5,943.4967
    QTest::newRow("divided by 3") << -3.0 << qint64(1'783'349) << qint64(0) << qint64(300)
                                  << QStringList{"0", "5,944", "5,943"};
    // -41,054.99 / 2 = -20,527.495
    QTest::newRow("divided by 2, below zero") << -2.0 << qint64(-4'105'499) << qint64(0) << qint64(0)
                                              << QStringList{"0", "20,527-", "20,527-"};
    QTest::newRow("unconverted") << 0.0 << qint64(-4'105'450) << qint64(100) << qint64(0)
                                 << QStringList{"1", "41,054-", "41,054-"};
}

void tst_bankreportrun::convertedFiguresRoundOnce()
{
    QFETCH(double, factor);
    QFETCH(qint64, opening);
    QFETCH(qint64, income);
    QFETCH(qint64, credit);
    QFETCH(QStringList, shown);
    FileFigures file;
    file.path = QStringLiteral("/data/a.cfx");
    file.factor = factor;
    file.opening = opening;
    file.credit = credit;
    file.income = {income};
    file.expense = {0};
    const Consolidation r = consolidate(QDate(2024, 3, 1), 1, {file});
    const auto text = [](model::AgorotSum v) { return reports::formatAmount(v, true); };
    const ConsolidatedFigures& s = r.shown;
    QCOMPARE((QStringList{text(s.income[0][0]), text(s.dayBalances[0][0]), text(s.excess[0][0])}), shown);
    QCOMPARE((QStringList{text(s.dayTotalIncome[0]), text(s.dayTotals[0]), text(s.dayTotalExcess[0])}), shown);
    const QString html = bankReportPageHtml(r, PageOptions{});
    for (const QString& cell : shown)
        QVERIFY2(html.contains(QLatin1Char('>') + cell + QLatin1Char('<')), qPrintable(cell));
}

void tst_bankreportrun::page()
{
    Consolidation r;
    QVector<FileFigures> files(5);
    for (int k = 0; k < 5; ++k) {
        files[k].path = QStringLiteral("/data/f%1.cfx").arg(k);
        files[k].income = {0, 125040, 0, 0};   // agorot
        files[k].expense = {0, 0, 0, 0};
    }
    files[0].path = QStringLiteral("/data/<b>&co.cfx");
    files[1].resetDay = 3;
    files[2].factor = -3.5;
    r = consolidate(QDate(2024, 3, 1), 4, files);
    const QString html = bankReportPageHtml(r, PageOptions{});
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;&amp;co")));
    QVERIFY(!html.contains(QStringLiteral("<b>&co")));
    QVERIFY(html.contains(QStringLiteral("charset=utf-8")));
    QVERIFY(html.contains(QStringLiteral("מחולק ב: 3.5000")));
    // Screen block plus two printed blocks (files 0-3, then file 4 and the total).
    QCOMPARE(html.count(QStringLiteral("<table class=toptbl")), 3);
    QCOMPARE(html.count(QStringLiteral("id=tblGraphImages")), 2);
    // A zero income cell keeps its link with the flag 0; a day without lines shows the balance
    // without a link.
    QVERIFY(html.contains(QStringLiteral("javascript:event_handler(this,0,0,4,0)")));
    QVERIFY(html.contains(QStringLiteral("javascript:event_handler(this,0,1,4,1)\">1,250</a>")));
    QVERIFY(!html.contains(QStringLiteral("event_handler(this,2,0,")));
    QVERIFY(html.contains(QStringLiteral("event_handler(this,2,1,4,1)")));
    // The reset day of file 1 (day 3, row index 2) in that file's column only, once per block.
    QCOMPARE(html.count(QString::fromLatin1(kResetDayColor)), 2);
    const QRegularExpression resetRow(QStringLiteral("bgcolor=#ffcccc><td class=\"sumtd incExp w4\"><a class=sumlink "
                                                     "href=\"javascript:event_handler\\(this,0,2,1,"));
    QCOMPARE(html.count(resetRow), 2);

    PageOptions hidden;
    hidden.showIncomeAndExpense = false;
    const QString narrow = bankReportPageHtml(r, hidden);
    QVERIFY(narrow.contains(QStringLiteral(".incExp {display: none}")));
    QVERIFY(!narrow.contains(QStringLiteral("colspan=4")));
}

// A graph folder named after an exported page with "#", "%" or a blank is written into the
// page's addresses percent-encoded: read back as an address beside the page, it is that folder.
void tst_bankreportrun::graphFolderNamesWithSigns()
{
    FileFigures file;
    file.path = QStringLiteral("/data/a.cfx");
    file.income = {0, 0};
    file.expense = {0, 0};
    const Consolidation r = consolidate(QDate(2024, 3, 1), 2, {file});
    PageOptions options;
    options.graphFolder = QStringLiteral("b#2%41 &<x>_files");
    options.exported = true;
    const QString html = bankReportPageHtml(r, options);
    const QRegularExpression src(QStringLiteral("<img id=imgSep src=\"([^\"]*)\""));
    const QRegularExpressionMatch m = src.match(html);
    QVERIFY2(m.hasMatch(), qPrintable(html.right(600)));
    const QUrl page = QUrl::fromLocalFile(QStringLiteral("/data/b#2%41 &<x>.htm"));
    QCOMPARE(page.resolved(QUrl(m.captured(1))).toLocalFile(),
             QStringLiteral("/data/b#2%41 &<x>_files/separateGraphs.bmp"));
}

void tst_bankreportrun::mergeList()
{
    testsupport::TestEnv env;
    const QString ini = env.prog + QStringLiteral("/merge.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[files]\nfile1=/data/A.cfx\nfile3=/data/C.cfx\n");
    f.close();
    QCOMPARE(readMergeList(ini), QStringList{QStringLiteral("/data/A.cfx")});
    QVERIFY(!writeMergeList(ini, readMergeList(ini)));
    QCOMPARE(platform::ini::Contents::read(ini).value(QStringLiteral("files"), QStringLiteral("file1")), QStringLiteral("/data/A.cfx"));
    QVERIFY(QFile(ini).open(QIODevice::ReadOnly));
    QFile r(ini);
    r.open(QIODevice::ReadOnly);
    QVERIFY(QString::fromUtf8(r.readAll()).contains(QRegularExpression(QStringLiteral("file2=\\s*\n"))));

    // A shorter list written over a longer one leaves none of its keys; the file's other lines
    // and sections stay as they were.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("; kept\n[files]\n; the list\nfile1=/data/A.cfx\nfile2=/data/B.cfx\nfile3=/data/C.cfx\n"
            "file4=/data/D.cfx\nfile5=\nnote=mine\n\n[other]\nfile1=x\n");
    f.close();
    QVERIFY(!writeMergeList(ini, {QStringLiteral("/data/B.cfx")}));
    QCOMPARE(QString::fromUtf8(testsupport::fileBytes(ini)),
             QStringLiteral("; kept\n[files]\n; the list\nfile1=/data/B.cfx\nfile2=\nnote=mine\n\n[other]\nfile1=x\n"));
    QCOMPARE(readMergeList(ini), QStringList{QStringLiteral("/data/B.cfx")});

    // The same file under two names is one file.
    const QString a = makeFile(env.data, QStringLiteral("A"), 1, 0);
    const QString other = env.data + QStringLiteral("/../data/./A.cfx");
    QCOMPARE(indexOfSameFile({QStringLiteral("/x.cfx"), a}, other), 1);
    QCOMPARE(indexOfSameFile({QStringLiteral("/x.cfx")}, a), -1);
}

QTEST_GUILESS_MAIN(tst_bankreportrun)
#include "tst_bankreportrun.moc"
