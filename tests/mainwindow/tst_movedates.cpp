// "הזז תאריכים": the answer to the months question, and the dates of the file moved in the real
// program (month ends stay month ends), read back from the file.
#include "mainwindow/MoveDates.h"
#include "platform/Connection.h"
#include "shell/frmMain.h"
#include "support/Fixtures.h"
#include "support/LoadedWindow.h"
#include "support/ProgramRun.h"
#include "support/ScriptedResponder.h"

#include <QTest>

#include <sqlite3.h>

namespace {

// id -> date of every line of the file.
QMap<int, QString> lineDates(const QString& path)
{
    QMap<int, QString> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, date FROM dunmar", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out.insert(sqlite3_column_int(st, 0),
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).left(10));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The command is offered only on files of the test account (bank 99).
void makeTestAccount(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "UPDATE Defaults SET iBank = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

class tst_MoveDates : public QObject {
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("months");     // -999: no number
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one") << "1" << 1 << "";
        QTest::newRow("negative") << "-2" << -2 << "";
        QTest::newRow("zero") << "0" << 0 << "";
        QTest::newRow("empty") << "" << -999 << "";
        QTest::newRow("fraction") << "1.5" << -999 << "מספר לא שלם";
        QTest::newRow("letters") << "abc" << -999 << "מספר לא חוקי";
        QTest::newRow("too many months") << "40000" << -999 << "מספר לא חוקי";
    }
    void answers()
    {
        QFETCH(QString, text);
        QFETCH(int, months);
        QFETCH(QString, refusal);
        const mainwindow::MonthsAnswer a = mainwindow::readMonthsAnswer(text);
        QCOMPARE(a.months.value_or(-999), months);
        QCOMPARE(a.refusal, refusal);
    }

    // Through the real program: a fraction is refused and asked again, then one month moves every
    // line; 31 March becomes 30 April, 1 March becomes 1 April.
    // The demonstration bank's rows move with the lines, and the bank the file is bound to stays
    // the one coordinations read (and whose data file is deleted at exit): the demonstration
    // bank is not left in use, nor its file as the last bank-data file opened.
    void demonstrationBankIsGivenBack_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("bound to the demonstration bank") << true;
        QTest::newRow("its binding reset before") << false;
    }

    void demonstrationBankIsGivenBack()
    {
        QFETCH(bool, demo);
        testsupport::ScriptedResponder answers;
        auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), {},
                                                         QStringLiteral("UPDATE Defaults SET iBank = 99;"));
        frmMain& w = *lw->window();
        {
            platform::Connection bank;
            bank.open(lw->env().prog + QStringLiteral("/demo.mdb"), true);
            bank.executeScript(QStringLiteral("CREATE TABLE demoOsh (date TEXT, transactionID INTEGER);"
                                              "INSERT INTO demoOsh VALUES ('2024-03-31', 1);"));
        }
        w.isDemoBank = demo;
        const QString bankData = QStringLiteral("/elsewhere/") + shell::Connections::bankDataFileName(1);
        w.cnNewPath = bankData;
        answers.answer(platform::MsgResult::OK, QStringLiteral("1"));
        auto* move = w.findChild<mainwindow::MoveDates*>(QStringLiteral("moveDates"));
        QVERIFY(move);
        move->mnuMoveDates_Click();
        QVERIFY2(answers.sawText(QStringLiteral("התאריכים הוזזו בהצלחה")), qPrintable(answers.texts().join('|')));
        QCOMPARE(w.isDemoBank, demo);
        QCOMPARE(w.cnNewPath, bankData);
        platform::Connection bank;
        bank.open(lw->env().prog + QStringLiteral("/demo.mdb"));
        QCOMPARE(bank.scalar(QStringLiteral("SELECT date FROM demoOsh")).toString().left(10),
                 QStringLiteral("2024-04-30"));
    }

    void movesTheFile()
    {
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        makeTestAccount(cfx);
        const QMap<int, QString> before = lineDates(cfx);
        QVERIFY(!before.isEmpty());
        QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                           QStringLiteral("answer ok 1.5"), QStringLiteral("answer ok"),
                           QStringLiteral("answer ok 1"), QStringLiteral("answer ok"),
                           QStringLiteral("menu mnuMoveDates"),
                           // The file is loaded again before the close word (a word that comes
                           // during a load is ignored).
                           QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt")),
                           QStringLiteral("word close")}));
        QVERIFY(run.finished());
        const QString messages = run.messages();
        QVERIFY2(messages.contains(QStringLiteral("מספר לא שלם")), qPrintable(messages));
        QVERIFY2(messages.contains(QStringLiteral("התאריכים הוזזו בהצלחה")), qPrintable(messages));
        const QMap<int, QString> after = lineDates(cfx);
        QCOMPARE(after.size(), before.size());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QDate d = QDate::fromString(it.value(), Qt::ISODate);
            const QString expected = d.addDays(1).month() == d.month()
                                         ? d.addMonths(1).toString(Qt::ISODate)
                                         : QDate(d.year(), d.month(), 1).addMonths(2).addDays(-1).toString(Qt::ISODate);
            QCOMPARE(after.value(it.key()), expected);
        }
        QVERIFY(after.values().contains(QStringLiteral("2024-04-30")));
    }
};

QTEST_MAIN(tst_MoveDates)
#include "tst_movedates.moc"
