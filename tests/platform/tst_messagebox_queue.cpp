// Answers queued for the next message boxes and input prompts (the test script's "answer"): used
// once each, in order, noted in the message log; without one the default answer stays.
#include "platform/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

// Checks how queued answers reach the next boxes. Each test queues answers, calls msgBox or
// inputBox, and compares what comes back; the calls then have to appear in the log file that an
// environment variable names. QtTest runs init and cleanup around each data row, while m_dir lives
// as long as the test object, so the log file has to be cleared between rows. The answer queue
// belongs to the platform code and outlasts a row too, which is why the tests make as many calls
// as they queue answers, or more.
class TestMessageBoxQueue : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void messageTakesQueuedAnswerOnce_data();
    void messageTakesQueuedAnswerOnce();
    void promptTakesQueuedAnswer_data();
    void promptTakesQueuedAnswer();

private:
    QTemporaryDir m_dir;
    // Gives an empty string when the log cannot be opened, so a log that was never written fails
    // the checks on its content instead of stopping the test here.
    QString logText() const
    {
        QFile f(m_dir.filePath(QStringLiteral("messages.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

void TestMessageBoxQueue::init()
{
    setResponder({});
    // The previous row logged the same texts to this path; without the removal its lines could
    // satisfy the checks of this one.
    QFile::remove(m_dir.filePath(QStringLiteral("messages.txt")));
    qputenv("DUNMAR_MESSAGE_LOG", m_dir.filePath(QStringLiteral("messages.txt")).toUtf8());
}

void TestMessageBoxQueue::cleanup() { qunsetenv("DUNMAR_MESSAGE_LOG"); }

void TestMessageBoxQueue::messageTakesQueuedAnswerOnce_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("fallback");   // the default answer of the next, unqueued box
    // In each row the queued answer differs from the fallback, so a box that ignored the queue
    // could not pass the first comparison.
    QTest::newRow("no to a yes/no question") << int(MsgButtons::YesNo) << int(MsgResult::No)
                                             << int(MsgResult::Yes);
    QTest::newRow("cancel of yes/no/cancel") << int(MsgButtons::YesNoCancel)
                                             << int(MsgResult::Cancel) << int(MsgResult::Yes);
    QTest::newRow("ignore of abort/retry/ignore") << int(MsgButtons::AbortRetryIgnore)
                                                  << int(MsgResult::Ignore) << int(MsgResult::Abort);
}

void TestMessageBoxQueue::messageTakesQueuedAnswerOnce()
{
    QFETCH(int, buttons);
    QFETCH(int, queued);
    QFETCH(int, fallback);
    queueAnswer({MsgResult(queued), {}});
    QCOMPARE(int(msgBox(QStringLiteral("first"), MsgButtons(buttons))), queued);
    // Only one answer was queued, so this box finds none. If the first box had left its answer in
    // place, the queued value would come back here instead of the fallback.
    QCOMPARE(int(msgBox(QStringLiteral("second"), MsgButtons(buttons))), fallback);
    const QString log = logText();
    // The tab before and the line end after pin each text as the whole last field of its line.
    QVERIFY2(log.contains(QStringLiteral("\tfirst\n")) && log.contains(QStringLiteral("\tsecond\n")),
             qPrintable(log));
}

void TestMessageBoxQueue::promptTakesQueuedAnswer_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");   // null: none queued
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("ok with a text") << int(MsgResult::OK) << QStringLiteral("45") << "45" << false;
    // "45" differs from the offered "30", which shows that the queued text replaces the offer; the
    // next row's null text lets "30" through.
    QTest::newRow("ok without a text keeps the offer") << int(MsgResult::OK) << QString() << "30"
                                                       << false;
    // A text is queued here as well, and the expected result is empty: cancelling drops both the
    // queued text and the offer.
    QTest::newRow("cancel") << int(MsgResult::Cancel) << QStringLiteral("45") << "" << true;
}

void TestMessageBoxQueue::promptTakesQueuedAnswer()
{
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, cancelled);
    // A message first takes the first answer; the prompt the one after it.
    queueAnswer({MsgResult::OK, {}});
    queueAnswer({MsgResult(result), text});
    QCOMPARE(msgBox(QStringLiteral("before")), MsgResult::OK);
    // Starts as the opposite of what is expected, so the later comparison passes only if inputBox
    // writes the flag in both cases, also when it has to set it to false.
    bool wasCancelled = !cancelled;
    QCOMPARE(inputBox(QStringLiteral("days?"), QStringLiteral("title"), QStringLiteral("30"),
                      &wasCancelled),
             expected);
    QCOMPARE(wasCancelled, cancelled);
    QVERIFY(logText().contains(QStringLiteral("\ttitle\tdays?\n")));
}

QTEST_MAIN(TestMessageBoxQueue)
#include "tst_messagebox_queue.moc"
