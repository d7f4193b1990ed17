// Moving the reset line picks its line by the same date conditions the loader uses: a stored
// date with a time part counts on its day, a date text that is empty or no date never carries the
// marker (also when it begins like the latest day on or before the reset date), and after every
// move exactly one line is marked.
#include "maingrid/ResetLine.h"
#include "platform/Connection.h"
#include "startup/Loader.h"
#include "support/TestEnv.h"
#include "shell/frmMain.h"
#include "support/Fixtures.h"
#include "support/LoadedWindow.h"
#include "support/ScriptedResponder.h"

#include <QTest>

using namespace maingrid;

using namespace model;

namespace {
const QString Z = QStringLiteral("ZZZZZZZZZZ");
QString lineWithDate(const QString& date)
{
    return QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, "
                          "memo, relate, IndTzefi) VALUES ('-1', '%1', ' ', 'x', 0, 10, 1, ' ', "
                          "'ללא צבע', 0, 0)")
        .arg(date);
}
} // namespace

class tst_resetline_dates : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    frmMain* w = nullptr;
    std::unique_ptr<testsupport::ScriptedResponder> answers;

    // basic.sql: ids 1..8 in line order (1,2 on 2024-03-01, 3 on 03-03, 4 on 03-05 marked,
    // 5 on 03-10 …).
    void open()
    {
        lw.reset();
        answers = std::make_unique<testsupport::ScriptedResponder>();
        // Only the loader and the reset line: the moves are made by calling updateIpus.
        testsupport::LoadedWindow::Setup setup;
        setup.install = [](frmMain& window) {
            startup::Loader::install(window);
            ResetLine::install(window);
        };
        lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), setup);
        w = lw->window();
        QCOMPARE(w->grid.lastOpenDBResult, OpenDBResult::Loaded);
        answers->clear();
    }
    QStringList markedIds()
    {
        QStringList ids;
        for (const auto& r : w->state.cn->query("SELECT id FROM dunmar WHERE zee=? ORDER BY id", {Z}))
            ids << r.value(0).toString();
        return ids;
    }

private slots:
    void cleanup()
    {
        lw.reset();
        w = nullptr;
        answers.reset();
    }

    void movesFollowTheLoadersDates_data()
    {
        QTest::addColumn<QStringList>("sql");     // run on the loaded file before the moves
        QTest::addColumn<QStringList>("moves");   // "reset date=marked id=reset date after"
        QTest::newRow("time part on the reset date")
            << QStringList{"UPDATE dunmar SET date='2024-03-02 00:00:00' WHERE id=3"}
            << QStringList{"2024-03-02=3=2024-03-02", "2024-03-04=3=2024-03-04",
                           "2024-03-01=2=2024-03-01", "2024-03-02=3=2024-03-02"};
        QTest::newRow("time part on the earliest line")
            << QStringList{"UPDATE dunmar SET date='2024-03-01 08:30:00' WHERE id IN (1,2)"}
            << QStringList{"2023-01-01=2=2024-03-01", "2024-03-01=2=2024-03-01"};
        QTest::newRow("empty date text")
            << QStringList{lineWithDate("")}
            << QStringList{"2023-01-01=2=2024-03-01", "2024-03-05=4=2024-03-05",
                           "2023-06-01=2=2024-03-01"};
        QTest::newRow("blank date text")
            << QStringList{lineWithDate("  ")}
            << QStringList{"2023-01-01=2=2024-03-01", "2024-03-31=8=2024-03-31"};
        QTest::newRow("day past the month's end")
            << QStringList{lineWithDate("2024-03-32")}
            << QStringList{"2024-04-01=8=2024-04-01", "2024-03-31=8=2024-03-31"};
        QTest::newRow("date and a word, after the reset line")
            << QStringList{lineWithDate("2024-03-09 noon")}
            << QStringList{"2024-03-09=4=2024-03-09", "2024-03-10=5=2024-03-10"};
        QTest::newRow("date and a word, before every line")
            << QStringList{lineWithDate("2022-12-31x")}
            << QStringList{"2023-01-01=2=2024-03-01"};
        QTest::newRow("null date")
            << QStringList{"INSERT INTO dunmar (kind, date, \"in\", out, TypeNum, zee, memo) "
                           "VALUES ('-1', NULL, 0, 5, 1, ' ', 'ללא צבע')"}
            << QStringList{"2023-01-01=2=2024-03-01", "2024-03-12=5=2024-03-12"};
    }
    void movesFollowTheLoadersDates()
    {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, moves);
        open();
        for (const QString& s : sql)
            w->state.cn->execute(s);
        for (const QString& move : moves) {
            const QStringList parts = move.split('=');
            w->state.ipusDate = QDate::fromString(parts[0], Qt::ISODate);
            ResetLine::of(*w)->updateIpus();
            QCOMPARE(markedIds(), QStringList{parts[1]});
            QCOMPARE(w->grid.ipusID, parts[1]);
            QCOMPARE(w->state.ipusDate, QDate::fromString(parts[2], Qt::ISODate));
        }
    }
};

QTEST_MAIN(tst_resetline_dates)
#include "tst_resetline_dates.moc"
