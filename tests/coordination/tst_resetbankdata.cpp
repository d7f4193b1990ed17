// "אפס נתוני חשבון" in the settings menu, through the real program: the file bound to a bank and
// account becomes unbound and the user is told; a file that was never
// bound (no bank fields) is told the same and gains no fields.
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QTest>

#include <sqlite3.h>

namespace {

// Returns the first row the statement yields, its columns joined by a bar: 0 and (none) come back
// as "0|(none)". Later rows are not read, and a NULL column adds empty text. A failed open, a
// failed prepare and a result without rows all give an empty string, so a caller cannot tell them
// apart.
QString query(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QString out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                out += (c ? QStringLiteral("|") : QString())
                       + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        // Finalizing a null statement does nothing, so a failed prepare may come through here too.
        sqlite3_finalize(st);
    }
    // SQLite can hand out a handle even when the open fails, so the close stands outside the
    // branch.
    sqlite3_close(db);
    return out;
}

void exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // sqlite3_exec runs each statement of a semicolon-separated text, which the two column drops
    // of "never bound" rely on.
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

class tst_ResetBankData : public QObject {
    Q_OBJECT

private slots:
    void unbindsTheFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");   // iBank|AccountNum after; empty: no such fields
        QTest::newRow("bound to a bank") << "UPDATE Defaults SET iBank = 3, AccountNum = '123-456'"
                                         << "0|(none)";
        QTest::newRow("bound to the test account")
            << "UPDATE Defaults SET iBank = 99, AccountNum = '1'" << "0|(none)";
        QTest::newRow("never bound")
            << "ALTER TABLE Defaults DROP COLUMN iBank; ALTER TABLE Defaults DROP COLUMN AccountNum"
            << "";
    }
    void unbindsTheFile()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        // The setup changes the file before the program starts and opens it.
        exec(cfx, setup.toUtf8().constData());
        QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                           QStringLiteral("answer ok"), QStringLiteral("menu mnuResetBankData"),
                           QStringLiteral("word close")}));
        // The file is queried only after the program has ended.
        QVERIFY(run.finished());
        const QString messages = run.messages();
        QVERIFY2(messages.contains(QStringLiteral("נתוני החשבון אופסו")), qPrintable(messages));
        // Selecting the dropped columns would fail to prepare and give the same empty string as
        // any other failure; counting them in the table's schema gives a definite "0".
        if (expected.isEmpty())
            QCOMPARE(query(cfx, "SELECT COUNT(*) FROM pragma_table_info('Defaults') "
                                "WHERE name IN ('iBank','AccountNum')"),
                     QStringLiteral("0"));
        else
            QCOMPARE(query(cfx, "SELECT iBank, AccountNum FROM Defaults"), expected);
    }
};

QTEST_GUILESS_MAIN(tst_ResetBankData)
#include "tst_resetbankdata.moc"
