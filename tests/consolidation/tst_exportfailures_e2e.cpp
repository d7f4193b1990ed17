// The consolidation's export ("יצא לקובץ") in the real program, failing at each of its writes (a
// preloaded library fails the N-th write or rename in the export's folder): the page and its
// folder of graphs are one write, so an earlier export saved there stays whole, page and every
// picture byte for byte, a failed export under a new name leaves nothing, and the message says
// that the file could not be saved, why, and (where there was one) that the earlier one stayed.
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

namespace {

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const char* const kFile = R"(
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 1000);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-03-01', ' ', 'מכירה', 12500, 0, 1, ' ', 'ללא צבע', 0, 0);
)";

} // namespace

class tst_exportfailures_e2e : public QObject {
    Q_OBJECT
private slots:
    void failedExportLeavesWhatWasThere_data();
    void failedExportLeavesWhatWasThere();
};

void tst_exportfailures_e2e::failedExportLeavesWhatWasThere_data()
{
    QTest::addColumn<bool>("earlier");   // an earlier export is there
    QTest::addColumn<QString>("call");   // the failing call in the export's folder
    QTest::addColumn<QString>("reason");
    const QString noRoom = QStringLiteral("אין מקום פנוי בדיסק");
    const QString diskError = QStringLiteral("שגיאת דיסק");
    // The pictures are written before the page (separateGraphs.bmp, then totalGraph.bmp), and the
    // folder is put in place before the page.
    QTest::newRow("full at the second picture") << true << QStringLiteral("write=ENOSPC:2") << noRoom;
    QTest::newRow("full at the page") << true << QStringLiteral("write=ENOSPC:3") << noRoom;
    QTest::newRow("first rename") << true << QStringLiteral("rename=EIO:1") << diskError;
    QTest::newRow("second rename") << true << QStringLiteral("rename=EIO:2") << diskError;
    QTest::newRow("new name: full at the second picture") << false << QStringLiteral("write=ENOSPC:2") << noRoom;
}

void tst_exportfailures_e2e::failedExportLeavesWhatWasThere()
{
    QFETCH(bool, earlier);
    QFETCH(QString, call);
    QFETCH(QString, reason);
    testsupport::ProgramRun run;
    testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    const QString alpha = testsupport::buildCfxFromSql(run.env.data, QString::fromUtf8(kFile), QStringLiteral("alpha.cfx"));
    QVERIFY(testsupport::writeFileBytes(run.env.prog + QStringLiteral("/merge.ini"), ("[files]\nfile1=" + alpha + "\n").toUtf8()));
    const QString out = run.env.data + QStringLiteral("/out");
    const QString page = out + QStringLiteral("/rep.htm");
    const QString folder = out + QStringLiteral("/rep_files");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray oldPage("<html><body>last week's export <img src=\"rep_files/totalGraph.bmp\"></body></html>");
    const QByteArray oldSeparate("BM old separate"), oldTotal("BM old total");
    if (earlier) {
        QVERIFY(testsupport::writeFileBytes(page, oldPage));
        QVERIFY(testsupport::writeFileBytes(folder + QStringLiteral("/separateGraphs.bmp"), oldSeparate));
        QVERIFY(testsupport::writeFileBytes(folder + QStringLiteral("/totalGraph.bmp"), oldTotal));
    } else {
        QVERIFY(QDir(folder).removeRecursively());
    }
    const QString reportPage = QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
    QStringList actions{QStringLiteral("stay"), QStringLiteral("open ") + run.env.data + QStringLiteral("/basic.cfx"),
                        QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuOpenBankReport"),
                        QStringLiteral("waitfile ") + reportPage, QStringLiteral("waitpage wb 12,500")};
    if (earlier)
        actions << QStringLiteral("answer yes");   // replace the export that is there
    actions << QStringLiteral("click cmdExport") << QStringLiteral("open ") + page;
    auto environment = testsupport::preloading(testsupport::failingCallsLibrary(),
                                               {{QStringLiteral("FAILING_CALLS"), call},
                                                {QStringLiteral("FAILING_FILES"), out + QLatin1Char('/')}});
    environment.insert(QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-10"));
    QVERIFY(run.start(actions, environment));

    const QString said = QStringLiteral("לא ניתן לשמור את הקובץ");
    QVERIFY2(run.waitFor([&] { return run.messages().contains(said); }), qPrintable(run.messages()));
    const QStringList texts = run.messageTexts().filter(said);
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().contains(reason), qPrintable(texts.first()));
    QCOMPARE(texts.first().contains(QStringLiteral("הקובץ שהיה שם נשאר כפי שהיה")), earlier);
    if (earlier) {
        QCOMPARE(namesIn(out), (QStringList{QStringLiteral("rep.htm"), QStringLiteral("rep_files")}));
        QCOMPARE(namesIn(folder), (QStringList{QStringLiteral("separateGraphs.bmp"), QStringLiteral("totalGraph.bmp")}));
        QCOMPARE(testsupport::fileBytes(page), oldPage);
        QCOMPARE(testsupport::fileBytes(folder + QStringLiteral("/separateGraphs.bmp")), oldSeparate);
        QCOMPARE(testsupport::fileBytes(folder + QStringLiteral("/totalGraph.bmp")), oldTotal);
    } else {
        QCOMPARE(namesIn(out), QStringList());
    }
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

QTEST_GUILESS_MAIN(tst_exportfailures_e2e)
#include "tst_exportfailures_e2e.moc"
