// The mailbox window takes an answer word only with the token of the request that waits for it,
// and only once; every other answer word, and every text that is no answer, is refused and leaves
// the caption as it was.
#include "platform/Mailbox.h"
#include "shell/frmMessages.h"

#include <QTest>

class TestAnswerTokens : public QObject {
    Q_OBJECT

private slots:
    // Each case: what arrives after a request (and, with "new request", after a second one),
    // whether the mailbox takes it, and the caption then.
    void answersOfRequests_data()
    {
        QTest::addColumn<QStringList>("sent");          // "<token>" stands for the request's token
        QTest::addColumn<QString>("expectTaken");       // one letter per text: t taken, r refused
        QTest::addColumn<QString>("caption");
        QTest::newRow("its own answer")
            << QStringList{"dunmar OK <token>"} << "t" << "dunmar OK";
        QTest::newRow("its own cancel")
            << QStringList{"dunmar CLOSED <token>"} << "t" << "dunmar CLOSED";
        QTest::newRow("no token") << QStringList{"dunmar OK"} << "r" << "dunmar messages";
        QTest::newRow("another token")
            << QStringList{"dunmar OK 0123456789ABCDEF"} << "r" << "dunmar messages";
        QTest::newRow("token with more after it")
            << QStringList{"dunmar OK <token> x"} << "r" << "dunmar messages";
        QTest::newRow("repeated answer")
            << QStringList{"dunmar CLOSED <token>", "dunmar OK <token>"} << "tr" << "dunmar CLOSED";
        QTest::newRow("late answer of the previous request")
            << QStringList{"dunmar OK <previous>"} << "r" << "dunmar messages";
        // Another program of the same user writing into the mailbox: its text is no answer.
        QTest::newRow("another text") << QStringList{"hello"} << "r" << "dunmar messages";
        QTest::newRow("another text after the answer")
            << QStringList{"dunmar OK <token>", "hello"} << "tr" << "dunmar OK";
        QTest::newRow("another text before the answer")
            << QStringList{"hello", "dunmar CLOSED <token>", "dunmar messages"} << "rtr" << "dunmar CLOSED";
    }
    void answersOfRequests()
    {
        QFETCH(QStringList, sent);
        QFETCH(QString, expectTaken);
        QFETCH(QString, caption);
        frmMessages box;
        QVERIFY(box.hwnd() != 0);
        const QString previous = box.newRequest();
        const QString token = box.newRequest();
        QCOMPARE(token.size(), 16);
        QVERIFY(token != previous);
        QCOMPARE(box.caption(), QStringLiteral("dunmar messages"));
        QString taken;
        for (QString text : sent) {
            text.replace(QLatin1String("<token>"), token).replace(QLatin1String("<previous>"), previous);
            taken += platform::Mailbox::sendText(box.hwnd(), text) ? QLatin1Char('t') : QLatin1Char('r');
        }
        QCOMPARE(taken, expectTaken);
        QCOMPARE(box.caption(), caption);
    }
};

QTEST_MAIN(TestAnswerTokens)
#include "tst_answertokens.moc"
