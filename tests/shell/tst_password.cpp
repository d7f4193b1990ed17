// The file password prompt: getPassword asks until the right password or a cancel; Cancel,
// Escape and the close box are cancels whatever was answered before; a typed "(canceled)" is a
// password like any other; neither the stored nor a typed password reaches the trace file.
#include "support/TestSupport.h"

#include "model/MainPublicState.h"
#include "platform/Connection.h"
#include "model/Trace.h"
#include "shell/frmPassword.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

namespace {

// One answer to the prompt: type text, then end the round by "ok" (the button), "enter",
// "cancel" (the button), "escape" or "closebox".
struct Step {
    QString typed;
    // A word outside the four that PromptDriver::tick() names falls through to closing the window,
    // as "closebox" does.
    QString how;
};

// Answers each prompt that appears with the next step; records what each prompt showed.
class PromptDriver : public QObject {
public:
    // Create the driver just before the call under test: getPassword does not return until its
    // prompts are answered, so the answers have to come from this timer, which fires inside the
    // dialog's own event loop.
    explicit PromptDriver(QList<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(10);
    }
    // Counts prompts beyond the script too, so an unexpected one shows up as a wrong total.
    int prompts = 0;
    QStringList labels;        // Label2 of each prompt
    bool startedEmpty = true;  // every prompt opened with an empty text box
    bool masked = true;        // typed characters never shown

private:
    // Looks for an active password dialog every 10 ms and plays one step on it. The mark is kept
    // on the dialog object itself, so each object gets one answer; a dialog object shown a second
    // time would be passed over and the test would hang.
    void tick()
    {
        auto* dlg = qobject_cast<frmPassword*>(QApplication::activeModalWidget());
        if (!dlg || dlg->property("answered").toBool())
            return;
        // Marked before any typing or clicking, so a tick that comes while this dialog is still
        // closing does not spend the next step on it.
        dlg->setProperty("answered", true);
        ++prompts;
        labels << dlg->Label2->text();
        // Read before the step is typed. The result is accumulated with "and", so one bad prompt
        // keeps the flag false whatever later prompts show.
        startedEmpty = startedEmpty && dlg->txtPassw->text().isEmpty();
        masked = masked && dlg->txtPassw->echoMode() == QLineEdit::Password;
        if (m_steps.isEmpty()) {
            // Cancelling lets getPassword return, so the test fails on the prompt count instead of
            // waiting forever.
            dlg->cmdCancel->click();   // more prompts than the script expects
            return;
        }
        const Step s = m_steps.takeFirst();
        // Sent as key presses to the text box, as a user types; an empty text sends none and
        // leaves the box as it opened.
        QTest::keyClicks(dlg->txtPassw, s.typed);
        if (s.how == QLatin1String("ok"))
            dlg->cmdOK->click();
        else if (s.how == QLatin1String("enter"))
            QTest::keyClick(dlg->txtPassw, Qt::Key_Return);
        else if (s.how == QLatin1String("cancel"))
            dlg->cmdCancel->click();
        else if (s.how == QLatin1String("escape"))
            QTest::keyClick(dlg->txtPassw, Qt::Key_Escape);
        else
            dlg->close();
    }

    QList<Step> m_steps;
    QTimer m_timer;
};

} // namespace

// Qt Test runs prompt() once for each row that prompt_data() adds; the two are paired by the _data
// suffix.
class TstPassword : public QObject {
    Q_OBJECT
private slots:
    void prompt_data();
    void prompt();
    void missingDefaultsReachesCaller();
};

void TstPassword::prompt_data()
{
    QTest::addColumn<QVariant>("stored");          // Null: invalid QVariant
    QTest::addColumn<QString>("previousAnswer");   // userpassw before the call
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("wrongMessages");
    QTest::addColumn<QString>("userpassw");        // afterwards

    // prompt() spells this password, its lower-case form and the wrong one out again when it
    // searches the trace, so a change here has to be made there too.
    const QString pw = QStringLiteral("Zq7#Sesame");
    const QString canceled = QStringLiteral("(canceled)");
    // No steps means that no prompt may appear: the file opens without asking.
    QTest::newRow("no password (Null)") << QVariant() << "" << QList<Step>{} << true << 0 << "";
    QTest::newRow("empty password") << QVariant(QString()) << "" << QList<Step>{} << true << 0 << "";
    QTest::newRow("right at once")
        << QVariant(pw) << "" << QList<Step>{{pw, "ok"}} << true << 0 << pw;
    QTest::newRow("right by Enter")
        << QVariant(pw) << "" << QList<Step>{{pw, "enter"}} << true << 0 << pw;
    // Each wrong try costs one message and one further prompt: two steps here, so two prompts and
    // one message.
    QTest::newRow("wrong asks again, then right")
        << QVariant(pw) << "" << QList<Step>{{"wrongPW-98", "ok"}, {pw, "ok"}} << true << 1 << pw;
    QTest::newRow("letter case differs")
        << QVariant(pw) << "" << QList<Step>{{"zq7#sesame", "ok"}, {pw, "ok"}} << true << 1 << pw;
    QTest::newRow("empty typed is wrong")
        << QVariant(pw) << "" << QList<Step>{{"", "ok"}, {pw, "ok"}} << true << 1 << pw;
    QTest::newRow("cancel")
        << QVariant(pw) << "" << QList<Step>{{"", "cancel"}} << false << 0 << canceled;
    // The last round types the right password and still cancels: the way the prompt ends decides,
    // not the text in the box. The two earlier tries account for the two messages.
    QTest::newRow("cancel after wrong tries")
        << QVariant(pw) << "" << QList<Step>{{"wrongPW-98", "ok"}, {"x", "ok"}, {pw, "cancel"}}
        << false << 2 << canceled;
    QTest::newRow("escape") << QVariant(pw) << "" << QList<Step>{{pw, "escape"}} << false << 0
                            << canceled;
    QTest::newRow("close box") << QVariant(pw) << "" << QList<Step>{{"", "closebox"}} << false
                               << 0 << canceled;
    // The previous answer is the right password here, so a prompt that left it in place when
    // closed would wrongly open the file.
    QTest::newRow("close box never takes the previous answer")
        << QVariant(pw) << pw << QList<Step>{{"", "closebox"}} << false << 0 << canceled;
    QTest::newRow("close box after a wrong try")
        << QVariant(pw) << "" << QList<Step>{{"wrongPW-98", "ok"}, {"", "closebox"}} << false << 1
        << canceled;
    QTest::newRow("typed (canceled) is a wrong password, not a cancel")
        << QVariant(pw) << "" << QList<Step>{{canceled, "ok"}, {pw, "ok"}} << true << 1 << pw;
    // Here userpassw ends up with the same text as after a cancel, but the result is true. Only
    // the returned value tells the two apart.
    QTest::newRow("typed (canceled) opens a file with that password")
        << QVariant(canceled) << "" << QList<Step>{{canceled, "ok"}} << true << 0 << canceled;
}

void TstPassword::prompt()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, previousAnswer);
    QFETCH(QList<Step>, steps);
    QFETCH(bool, result);
    QFETCH(int, wrongMessages);
    QFETCH(QString, userpassw);

    testsupport::TestEnv env;
    testsupport::ScriptedResponder responder;
    const QString path = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
    platform::Connection conn;
    conn.open(path);
    // An invalid QVariant is bound as Null, which gives the row without a password.
    conn.execute(QStringLiteral("UPDATE Defaults SET Password=?"), {stored});
    model::setTraceEnabled(true);

    MainPublicState state;
    state.userpassw = previousAnswer;
    // Taken from the test's own list; the driver removes steps from its copy as it plays them.
    const int expectedPrompts = steps.size();
    PromptDriver driver(steps);
    const bool got = shell::getPassword(state, conn, QStringLiteral("shop"));
    // Switched off before the first check, because a failed QCOMPARE leaves the function at once
    // and tracing would stay on for the next row.
    model::setTraceEnabled(false);

    QCOMPARE(got, result);
    QCOMPARE(driver.prompts, expectedPrompts);
    QCOMPARE(state.userpassw, userpassw);
    QCOMPARE(responder.shown().size(), wrongMessages);
    for (const platform::MsgRequest& m : responder.shown()) {
        QCOMPARE(m.text, QStringLiteral("הסיסמה שגויה"));
        QCOMPARE(m.title, QStringLiteral("דונמר"));
        QCOMPARE(m.icon, platform::MsgIcon::Exclamation);
    }
    // With no prompt shown, both flags keep their starting value and pass.
    QVERIFY(driver.startedEmpty);
    QVERIFY(driver.masked);
    for (const QString& l : driver.labels)
        QCOMPARE(l, QStringLiteral("shop"));

    // The trace shows the steps but no password, stored or typed.
    QFile f(model::traceFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString trace = QString::fromUtf8(f.readAll());
    // Expected in every row, even where nothing is asked. It also proves that the trace was
    // written, without which the search for passwords below would pass on an empty file.
    QVERIFY(trace.contains(
        QStringLiteral("*** getPassword: going to get password from DB for file -->shop<--")));
    if (expectedPrompts > 0)
        QVERIFY(trace.contains(QStringLiteral("*** getPassword: going to show frmPassword")));
    // All three are looked for in every row, whichever of them the row uses.
    for (const QString& secret : {QStringLiteral("Zq7#Sesame"), QStringLiteral("zq7#sesame"),
                                  QStringLiteral("wrongPW-98")})
        QVERIFY2(!trace.contains(secret), qPrintable(secret));
}

void TstPassword::missingDefaultsReachesCaller()
{
    testsupport::TestEnv env;
    const QString path = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
    platform::Connection conn;
    conn.open(path);
    // Makes the password query itself fail. No PromptDriver runs here, so the error has to reach
    // the caller before any prompt opens.
    conn.execute(QStringLiteral("DROP TABLE Defaults"));
    MainPublicState state;
    QVERIFY_THROWS_EXCEPTION(platform::DbError,
                             shell::getPassword(state, conn, QStringLiteral("shop")));
}

QTEST_MAIN(TstPassword)
#include "tst_password.moc"
