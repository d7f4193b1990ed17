// A file without a bank, through the real program: the bank coordination shows the automatic bank
// menu page, a click on a bank there starts the download of that bank, and the account found in
// its rows binds the file (asked when there is one, chosen from a list when there are several,
// followed through `main` when the bank renamed the file's account).
#include "platform/Connection.h"
#include "support/CoordRun.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace testsupport;

namespace {
const QString kUnbound = QStringLiteral("UPDATE Defaults SET iBank=0, AccountNum='(none)';");
// Only 12-345 is left (one of its rows written with blanks around the number).
const QString kOneAccount = QStringLiteral(
    "\nDELETE FROM leumiOsh WHERE accountNum='99-999';"
    "\nDELETE FROM main WHERE accountNum='99-999';\n");
const QString kLeumiLabel = QStringLiteral("לאומי    12-345");
} // namespace

class tst_bankmenu_e2e : public QObject {
    Q_OBJECT
private slots:
    void pickOnThePageBindsTheFile_data();
    void pickOnThePageBindsTheFile();
};

void tst_bankmenu_e2e::pickOnThePageBindsTheFile_data()
{
    QTest::addColumn<QString>("bankSql");        // after bank-leumi.sql
    QTest::addColumn<QString>("cfxSql");         // after basic.sql
    QTest::addColumn<QString>("answer");         // of the next message box; empty: none
    QTest::addColumn<QStringList>("afterPick");  // the script once leumi was clicked
    QTest::addColumn<QString>("message");        // in the message log (a line break as \n)
    QTest::addColumn<qint64>("storedBank");      // Defaults.iBank afterwards (index + 1)
    QTest::addColumn<QString>("storedAccount");
    QTest::addColumn<bool>("coordinates");       // the coordination screen opened

    QTest::newRow("several accounts: chosen in the list")
        << QString() << kUnbound << QString()
        << QStringList{QStringLiteral("window frmSelectAccount"),
                       QStringLiteral("text List1 {list}"),
                       QStringLiteral("text Label1 {question}"),
                       QStringLiteral("click cmdOK")}
        << QString() << qint64(2) << QStringLiteral("12-345") << true;
    QTest::newRow("one account: asked, yes")
        << kOneAccount << kUnbound << QStringLiteral("yes") << QStringList{}
        << QStringLiteral("נמצא חשבון אחד:\\n\u206612-345\u2069\\nהאם ברצונך לשייך את '\u2066coord\u2069' לחשבון זה?")
        << qint64(2) << QStringLiteral("12-345") << true;
    QTest::newRow("one account: asked, no")
        << kOneAccount << kUnbound << QStringLiteral("no") << QStringList{}
        << QStringLiteral("נמצא חשבון אחד:") << qint64(0) << QStringLiteral("(none)") << false;
    QTest::newRow("no account")
        << QStringLiteral("\nDELETE FROM leumiOsh;\n") << kUnbound << QString() << QStringList{}
        << QStringLiteral(".לא נמצאו חשבונות") << qint64(0) << QStringLiteral("(none)") << false;
    QTest::newRow("renamed account followed through main")
        << QStringLiteral("\nUPDATE main SET description='12-000' WHERE accountNum='12-345';\n")
        << QStringLiteral("UPDATE Defaults SET iBank=0, AccountNum='12-000';") << QString()
        << QStringList{}
        << QString() << qint64(2) << QStringLiteral("12-345") << true;
}

void tst_bankmenu_e2e::pickOnThePageBindsTheFile()
{
    QFETCH(QString, bankSql);
    QFETCH(QString, cfxSql);
    QFETCH(QString, answer);
    QFETCH(QStringList, afterPick);
    QFETCH(QString, message);
    QFETCH(qint64, storedBank);
    QFETCH(QString, storedAccount);
    QFETCH(bool, coordinates);

    CoordRun run(bankSql, cfxSql);
    QStringList actions{QStringLiteral("click cmdBankCoordination"),
                        // The page's clicks reach the program once its notifier is hooked.
                        QStringLiteral("waitpage wbMain data-forwarded"),
                        QStringLiteral("page wbMain ") + run.path(QStringLiteral("page.html"))};
    if (!answer.isEmpty())
        actions << QStringLiteral("answer ") + answer;
    actions << QStringLiteral("js wbMain document.querySelector('a[data-bank=\"1\"]').click()");
    for (QString a : afterPick)
        actions << a.replace(QStringLiteral("{list}"), run.path(QStringLiteral("list.txt")))
                       .replace(QStringLiteral("{question}"), run.path(QStringLiteral("question.txt")));
    if (coordinates) {
        actions << QStringLiteral("focus cmdExitCoordination")
                << QStringLiteral("text lblBankInfo ") + run.path(QStringLiteral("label.txt"))
                << QStringLiteral("answer no");   // closing: do not complete the coordination
    } else {
        // The intake was abandoned: the full screen is back, loaded again.
        actions << QStringLiteral("waitfile ") + run.path(QStringLiteral("run/dunmar/ok"))
                << QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt"))
                << QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("button.txt"));
    }
    run.start(actions);
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    if (!message.isEmpty())
        QVERIFY2(messages.contains(message), qPrintable(messages));
    // The page lists the banks by their index.
    QVERIFY(run.read(QStringLiteral("page.html")).contains(QStringLiteral("data-bank=\"11\"")));
    if (coordinates)
        QCOMPARE(run.read(QStringLiteral("label.txt")), kLeumiLabel);
    else
        QCOMPARE(run.read(QStringLiteral("button.txt")), QStringLiteral("התאמת בנק"));
    if (QFile::exists(run.path(QStringLiteral("list.txt")))) {
        QCOMPARE(run.read(QStringLiteral("list.txt")), QStringLiteral("12-345\n99-999"));
        QCOMPARE(run.read(QStringLiteral("question.txt")),
                 QStringLiteral("נמצאו 2 חשבונות.\nלאיזה מהם ברצונך לשייך את '\u2066coord\u2069'?"));
    }

    platform::Connection c;
    c.open(run.cfx);
    const auto defaults = c.queryOne(QStringLiteral("SELECT iBank, AccountNum FROM Defaults"));
    QVERIFY(defaults);
    QCOMPARE(defaults->integer(QStringLiteral("iBank")), storedBank);
    QCOMPARE(defaults->text(QStringLiteral("AccountNum")).trimmed(), storedAccount);
}

QTEST_MAIN(tst_bankmenu_e2e)
#include "tst_bankmenu_e2e.moc"
