// Which tables of a working table's name the program takes for its own working copies: those
// that are dropped at open, and those of the user's own that are left and that a coordination
// will not start beside. What is left in the file is read back with sqlite3 itself.
#include "model/WorkingTables.h"
#include "platform/Connection.h"
#include "support/Fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

const QString kCopy = QStringLiteral("CREATE TABLE %1 AS SELECT * FROM dunmar;\n");
const QString kUserTable = QStringLiteral("CREATE TABLE BCKPDUNMAR (n INTEGER, note TEXT);\n"
                                          "INSERT INTO BCKPDUNMAR VALUES (1, 'א'), (2, 'ב'), (3, 'ג'), (4, 'ד'), (5, 'ה');\n");

// The tables and views of these names that the file holds, each with its count of rows, as the
// sqlite3 program reads them.
QString objectsLeft(const QString& cfx)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {cfx, QStringLiteral("SELECT group_concat(name || '=' || type, ' ') FROM (SELECT name, type FROM "
                                 "sqlite_master WHERE lower(name) IN ('tempdunmar', 'bckpdunmar', 'saveddunmar', "
                                 "'mylines') ORDER BY lower(name));")});
    if (!p.waitForFinished() || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    QStringList out;
    for (const QString& entry : QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        QProcess count;
        count.start(QStringLiteral("sqlite3"), {cfx, QStringLiteral("SELECT count(*) FROM \"%1\";").arg(name)});
        count.waitForFinished();
        out << entry + QLatin1Char(':') + QString::fromUtf8(count.readAllStandardOutput()).trimmed();
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class tst_workingtables : public QObject {
    Q_OBJECT
private slots:
    void onlyWorkingCopiesAreDropped_data();
    void onlyWorkingCopiesAreDropped();
};

void tst_workingtables::onlyWorkingCopiesAreDropped_data()
{
    QTest::addColumn<QString>("sql");       // what the file holds beside the lines
    QTest::addColumn<QString>("foreign");   // what holds a working name and is the user's own
    QTest::addColumn<QString>("left");      // what is left after the drop at open
    QTest::addColumn<QStringList>("dropped");

    QTest::newRow("the user's BCKPDUNMAR(n, note)")
        << kUserTable << QStringLiteral("BCKPDUNMAR table") << QStringLiteral("BCKPDUNMAR=table:5") << QStringList();
    QTest::newRow("the user's BCKPDUNMAR beside working copies")
        << kUserTable + kCopy.arg(QStringLiteral("tempDunmar")) + kCopy.arg(QStringLiteral("savedDunmar"))
        << QStringLiteral("BCKPDUNMAR table") << QStringLiteral("BCKPDUNMAR=table:5")
        << QStringList{QStringLiteral("tempDunmar"), QStringLiteral("savedDunmar")};
    QTest::newRow("BckpDunmar of the lines' shape")
        << kCopy.arg(QStringLiteral("BckpDunmar")) << QString() << QString() << QStringList{QStringLiteral("BckpDunmar")};
    QTest::newRow("a view savedDunmar beside working copies")
        << QStringLiteral("CREATE VIEW savedDunmar AS SELECT id, detail FROM dunmar;\n") + kCopy.arg(QStringLiteral("tempDunmar"))
               + kCopy.arg(QStringLiteral("bckpDunmar"))
        << QStringLiteral("savedDunmar view") << QStringLiteral("savedDunmar=view:8")
        << QStringList{QStringLiteral("tempDunmar"), QStringLiteral("bckpDunmar")};
    QTest::newRow("a view of the lines' shape named tempDunmar")
        << QStringLiteral("CREATE VIEW tempDunmar AS SELECT * FROM dunmar;\n") << QStringLiteral("tempDunmar view")
        << QStringLiteral("tempDunmar=view:8") << QStringList();
    QTest::newRow("a table of the lines' shape of another name")
        << kCopy.arg(QStringLiteral("myLines")) << QString() << QStringLiteral("myLines=table:8") << QStringList();
    QTest::newRow("tempDunmar without one of the lines' columns")
        << QStringLiteral("CREATE TABLE tempDunmar AS SELECT id, kind, date, confirm, detail, \"in\", out FROM dunmar;\n")
        << QStringLiteral("tempDunmar table") << QStringLiteral("tempDunmar=table:8") << QStringList();
    QTest::newRow("copies made as the program makes them, the sequence's too")
        << QString() << QString() << QString()
        << QStringList{QStringLiteral("tempDunmar"), QStringLiteral("bckpDunmar"), QStringLiteral("savedDunmar")};
}

void tst_workingtables::onlyWorkingCopiesAreDropped()
{
    QFETCH(QString, sql);
    QFETCH(QString, foreign);
    QFETCH(QString, left);
    QFETCH(QStringList, dropped);
    QTemporaryDir dir;
    const QString cfx = testsupport::buildCfxFromSql(dir.path(), testsupport::fixtureText(QStringLiteral("basic.sql")) + sql);
    platform::Connection cn;
    cn.openUserFile(cfx);
    if (sql.isEmpty()) {
        for (const QString& t : model::workingTables())
            cn.copyTable(QStringLiteral("dunmar"), t);
    }
    const auto own = model::foreignWorkingName(cn);
    QCOMPARE(own ? own->name + (own->view ? QStringLiteral(" view") : QStringLiteral(" table")) : QString(), foreign);
    QStringList made = model::dropLeftoverWorkingTables(cn);
    std::sort(made.begin(), made.end());
    std::sort(dropped.begin(), dropped.end());
    QCOMPARE(made, dropped);
    // Anything of a working name left is the user's own: a coordination would not start.
    QCOMPARE(model::workingCopies(cn), QStringList());
    cn.close();
    QCOMPARE(objectsLeft(cfx), left);
}

QTEST_GUILESS_MAIN(tst_workingtables)
#include "tst_workingtables.moc"
