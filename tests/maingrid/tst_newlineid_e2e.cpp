// A new line in a file whose lines table declares its id otherwise than as SQLite's row number:
// the real program adds the line, the detail typed into it next lands in that line and in no
// other, and the next run opens the file and repairs it as any other.
#include "platform/Connection.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QTest>

namespace {

const QString kSuccess = QStringLiteral("תיקון הקובץ הסתיים בהצלחה");
const QString kTyped = QStringLiteral("רכישת מדפים");
// basic.sql's last line. Its id is the row number the new line gets where the ids run one above
// the row numbers: a new line that took the row number for its id would write its detail here.
const QString kLastLine = QStringLiteral("תחזית מכירות");

// The line with this detail as "id:date:in", or "<none>".
QString storedLine(platform::Connection& c, const QString& detail)
{
    const auto r = c.queryOne(QStringLiteral("SELECT id, date, \"in\" FROM dunmar WHERE detail = ?"), {detail});
    if (!r)
        return QStringLiteral("<none>");
    return QStringLiteral("%1:%2:%3")
        .arg(r->integer(QStringLiteral("id")))
        .arg(r->text(QStringLiteral("date")))
        .arg(r->number(QStringLiteral("in")));
}

} // namespace

class tst_newlineid_e2e : public QObject {
    Q_OBJECT
private slots:
    void typedDetailLandsInTheNewLine_data();
    void typedDetailLandsInTheNewLine();
};

void tst_newlineid_e2e::typedDetailLandsInTheNewLine_data()
{
    testsupport::addIdDeclarationRows();
}

void tst_newlineid_e2e::typedDetailLandsInTheNewLine()
{
    QFETCH(QString, idColumn);
    testsupport::ProgramRun run;
    // The eight lines keep their row numbers 1..8 and take the ids 2..9.
    const QString cfx = testsupport::buildCfxFromSql(
        run.env.data,
        testsupport::fixtureText(QStringLiteral("basic.sql")) + QLatin1Char('\n')
            + testsupport::rebuiltLinesSql(idColumn, {{QStringLiteral("id"), QStringLiteral("id + 1")}}),
        QStringLiteral("newids.cfx"));
    {
        platform::Connection c;
        c.open(cfx);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt(), 8);
        QCOMPARE(c.scalar(QStringLiteral("SELECT id FROM dunmar WHERE detail = ?"), {kLastLine}).toLongLong(), 9);
    }
    const QString shown = run.path(QStringLiteral("grid.txt"));
    // A new line (row 9) with a date and an income, written when the user leaves it for the first
    // row; then a detail typed into it.
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - newids"), QStringLiteral("loaded"), QStringLiteral("click cmdAdd"),
                       QStringLiteral("cell date 9"), QStringLiteral("type 14/3/2024"), QStringLiteral("key Return"),
                       QStringLiteral("cell in 9"), QStringLiteral("type 250"), QStringLiteral("key Return"),
                       QStringLiteral("cell kind 1"), QStringLiteral("cell detail 9"),
                       QStringLiteral("type ") + kTyped, QStringLiteral("key Return"),
                       QStringLiteral("grid msfgMain ") + shown, QStringLiteral("word close")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    {
        platform::Connection c;
        c.open(cfx);
        QCOMPARE(storedLine(c, kTyped), QStringLiteral("10:2024-03-14:250"));
        QCOMPARE(storedLine(c, kLastLine), QStringLiteral("9:2024-03-31:5000"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt(), 9);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar WHERE typeof(id) <> 'integer'")).toInt(), 0);
    }
    bool typedShown = false;
    for (const QStringList& row : testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("grid.txt"))))
        typedShown = typedShown || row.contains(kTyped);
    QVERIFY(typedShown);

    // The next run takes the file as any other.
    testsupport::ProgramRun next;
    QVERIFY(next.start({QStringLiteral("open ") + cfx}, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(next.finished(), qPrintable(next.messages()));
    QCOMPARE(next.messageTexts(), QStringList{kSuccess});
    platform::Connection c;
    c.open(cfx);
    QCOMPARE(storedLine(c, kTyped), QStringLiteral("10:2024-03-14:250"));
}

QTEST_MAIN(tst_newlineid_e2e)
#include "tst_newlineid_e2e.moc"
