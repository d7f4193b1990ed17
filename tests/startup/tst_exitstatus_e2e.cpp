// The exit status of the real program tells how its run ended, so that a script, a scheduler or
// a program that starts it tells a repair from a refusal and from a stop: 0 for a repaired file
// and for one that needed nothing, a status of its own for each kind of failure and for a run the
// user ended before the repair was done (model/ExitStatus.h). A file the run refuses or the user
// stops stays as it was, byte for byte.
#include "model/ExitStatus.h"
#include "model/Progress.h"
#include "model/ResetLinePlacement.h"
#include "platform/Connection.h"
#include "shell/StatusLabel.h"
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using model::ExitStatus;

namespace {

// The lines a large file adds, past the first share its read shows (a test holds the read there).
constexpr int kLargeLines = 60000;

// The chosen file of a row, made in folder: basic.sql with a blank reference, which the run
// repairs, and as the row needs it, without its lines ("no lines"), without its reset line ("no
// reset line"), with a line without a date, which a second copy repairs ("undated"), or with
// kLargeLines lines more ("large"); or a text file ("text") or a damaged database ("damaged").
QString makeFile(const QString& folder, const QString& kind)
{
    const QString cfx = folder + (kind == QLatin1String("text") ? QStringLiteral("/bad.cfx") : QStringLiteral("/shop.cfx"));
    if (kind == QLatin1String("text"))
        return testsupport::writeFileBytes(cfx, "date,detail,in\n2024-01-01,rent,100\n") ? cfx : QString();
    if (kind == QLatin1String("damaged")) {
        if (!QFile::copy(testsupport::buildFixture(folder, QStringLiteral("basic.sql")), cfx))
            return {};
        return testsupport::writeFileBytes(cfx, QByteArray(4, '\xff'), 100) ? cfx : QString();   // the first page's own header
    }
    QString sql = testsupport::fixtureText(QStringLiteral("basic.sql"))
                  + QStringLiteral("\nUPDATE dunmar SET confirm = '' WHERE detail = 'ספק ציוד';\n");
    if (kind == QLatin1String("no lines"))
        sql += QStringLiteral("DELETE FROM dunmar;\n");
    else if (kind == QLatin1String("no reset line"))
        sql += QStringLiteral("UPDATE dunmar SET zee = ' ' WHERE zee = '%1';\n").arg(model::ZEE_STRING);
    else if (kind == QLatin1String("undated"))
        sql += QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
                              "IndTzefi) VALUES ('-1', NULL, ' ', 'חסר תאריך', 0, 300, 1, ' ', 'ללא צבע', 0, 0);\n");
    else if (kind == QLatin1String("large"))
        sql += QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
                              "IndTzefi) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "SELECT '-1', date('2031-01-01', '+' || (i / 7) || ' days'), CAST(i AS TEXT), "
                              "'large line ' || i, 0, 1 + (i % 13), 1, ' ', 'ללא צבע', 0, 0 FROM n;\n")
                   .arg(kLargeLines);
    return testsupport::buildCfxFromSql(folder, sql, QStringLiteral("shop.cfx"));
}

// The status text of a read of cfx's lines held at its first share.
QString heldReadText(const QString& cfx)
{
    platform::Connection c;
    c.open(cfx);
    const int lines = c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt();
    return shell::status::readingLinesDone(model::Progress::percentOf(50000, lines));
}

} // namespace

class tst_exitstatus_e2e : public QObject {
    Q_OBJECT
private slots:
    void statusTellsHowTheRunEnded_data();
    void statusTellsHowTheRunEnded();
};

// "file": the chosen file (makeFile; empty for none); "preload": what the run cannot do with it,
// through a library preloaded into the program (tests/preload): "unopenable" (UnreadableFiles:
// every open of the file fails, as with no descriptor left) or "no copy" (FullDisk: the copy
// before the repair meets a full disk). "arguments": the program's command line. "script": the
// acts of the run (FILE: the chosen file; HELD: the status text of its read held at its first
// share); "second": those of the second copy it starts. "said": a text of the one message the run
// shows; empty for none. "after": the file after the run: "repaired", "as it was" (without a
// copy beside it), "copied" (as it was, with the copy written before a second copy repairs it).
void tst_exitstatus_e2e::statusTellsHowTheRunEnded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("preload");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("after");
    const QStringList open{QStringLiteral("open FILE")};
    QTest::newRow("a repaired file") << "repairable" << "" << QStringList() << open << QStringList()
                                     << "תיקון הקובץ הסתיים בהצלחה" << int(ExitStatus::Done) << "repaired";
    QTest::newRow("a file without lines") << "no lines" << "" << QStringList() << open << QStringList() << "אין תנועות"
                                          << int(ExitStatus::Done) << "as it was";
    // The user's stops before the repair is done.
    QTest::newRow("the open dialog cancelled")
        << "" << "" << QStringList() << QStringList{QStringLiteral("window בחר קובץ"), QStringLiteral("key Esc")}
        << QStringList() << "" << int(ExitStatus::StoppedByUser) << "";
    QTest::newRow("Esc during the opening load")
        << "large" << "" << QStringList()
        << QStringList{QStringLiteral("hold lines"), QStringLiteral("open FILE"), QStringLiteral("property lblStatus text HELD"),
                       QStringLiteral("key Esc")}
        << QStringList() << "" << int(ExitStatus::StoppedByUser) << "as it was";
    QTest::newRow("the reset-line question closed")
        << "no reset line" << "" << QStringList() << QStringList{QStringLiteral("answer cancel"), QStringLiteral("open FILE")}
        << QStringList() << "לא מצאה שורת איפוס" << int(ExitStatus::StoppedByUser) << "as it was";
    QTest::newRow("the second copy's lines cancelled")
        << "undated" << "" << QStringList() << open << QStringList{QStringLiteral("click cmdCancel")} << ""
        << int(ExitStatus::StoppedByUser) << "copied";
    // The failures.
    QTest::newRow("a text file bad.cfx") << "text" << "" << QStringList() << open << QStringList()
                                         << "הקובץ אינו קובץ נתונים" << int(ExitStatus::Refused) << "as it was";
    QTest::newRow("a damaged file") << "damaged" << "" << QStringList() << open << QStringList() << "הקובץ פגום"
                                    << int(ExitStatus::Refused) << "as it was";
    QTest::newRow("a file that cannot be opened") << "repairable" << "unopenable" << QStringList() << open
                                                  << QStringList() << "לא ניתן לפתוח את הקובץ"
                                                  << int(ExitStatus::CannotOpen) << "as it was";
    QTest::newRow("no copy before the repair") << "repairable" << "no copy" << QStringList() << open << QStringList()
                                               << "לא ניתן לשמור עותק של הקובץ לפני תיקונו"
                                               << int(ExitStatus::NoCopyBeforeRepair) << "as it was";
    QTest::newRow("a command line it does not take") << "" << "" << QStringList{QStringLiteral("NEW3 x")} << QStringList()
                                                     << QStringList() << "wrong option"
                                                     << int(ExitStatus::WrongCommandLine) << "";
}

void tst_exitstatus_e2e::statusTellsHowTheRunEnded()
{
    QFETCH(QString, file);
    QFETCH(QString, preload);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, script);
    QFETCH(QStringList, second);
    QFETCH(QString, said);
    QFETCH(int, status);
    QFETCH(QString, after);
    testsupport::ProgramRun run;
    const QString cfx = file.isEmpty() ? QString() : makeFile(run.env.data, file);
    QVERIFY(file.isEmpty() || !cfx.isEmpty());
    const QByteArray before = testsupport::fileBytes(cfx);
    QMap<QString, QString> environment;
    if (preload == QLatin1String("unopenable"))
        environment = testsupport::preloading(testsupport::unreadableFilesLibrary(),
                                              {{QStringLiteral("UNREADABLE_FILES"), cfx + QLatin1Char('$')}});
    else if (preload == QLatin1String("no copy"))
        environment = testsupport::preloading(testsupport::fullDiskLibrary(),
                                              {{QStringLiteral("FULL_DISK_FILES"), QStringLiteral(".before-repair-")}});
    run.arguments = arguments;
    for (QString& act : script) {
        act.replace(QStringLiteral("FILE"), cfx);
        if (act.contains(QLatin1String("HELD")))
            act.replace(QStringLiteral("HELD"), heldReadText(cfx));
    }
    QVERIFY(run.start(script, environment, second));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    const QStringList shown = run.messageTexts();
    if (said.isEmpty()) {
        QCOMPARE(shown, QStringList());
    } else {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(said), qPrintable(run.messages()));
    }
    QCOMPARE(run.process.exitCode(), status);
    if (after == QLatin1String("repaired"))
        QVERIFY(testsupport::fileBytes(cfx) != before);
    if (after == QLatin1String("as it was") || after == QLatin1String("copied")) {
        QVERIFY2(testsupport::fileBytes(cfx) == before, "the file stays as it was");
        QCOMPARE(QDir(run.env.data).entryList({QStringLiteral("*.before-repair-*")}, QDir::Files).size(),
                 after == QLatin1String("copied") ? 1 : 0);
    }
}

QTEST_GUILESS_MAIN(tst_exitstatus_e2e)
#include "tst_exitstatus_e2e.moc"
