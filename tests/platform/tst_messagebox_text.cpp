// Message boxes and input boxes show their texts as plain text: a kind, a path or a database
// error shaped like markup appears exactly as written.
#include "platform/MessageBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace platform;

// Shows real dialogs and reads their labels while they are open. Since msgBox and inputBox return
// only once their dialog is closed, each test first arms a polling timer through whenShown; the
// timer fires inside the dialog's own event loop, copies what the label holds into the test's
// locals and closes the dialog. Only then does the call return and the test compare the copies.
// Both tests run over the same rows from addTexts.
class TestMessageBoxText : public QObject {
    Q_OBJECT
private slots:
    void init();
    void messageKeepsMarkupLiterally_data();
    void messageKeepsMarkupLiterally();
    void inputPromptKeepsMarkupLiterally_data();
    void inputPromptKeepsMarkupLiterally();
};

namespace {
void addTexts()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold tag") << QStringLiteral("<b>x</b>");
    QTest::newRow("kind with a tag") << QStringLiteral("הסוג <i>שכר</i> קיים");
    QTest::newRow("path with markup") << QStringLiteral("/tmp/<font color=red>a</font>.cfx");
    QTest::newRow("database error") << QStringLiteral("no such table: <img src=x>");
}

// Runs `inspect` on the first open dialog of type T once the event loop shows it.
template <typename T, typename F>
void whenShown(F inspect)
{
    // Made on the heap without a parent because it has to outlive this function, which returns
    // before the dialog exists; it deletes itself after the first match.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // inspect is captured by value for the same reason. What it refers to itself belongs to the
    // calling test, which is still waiting in the dialog call when this runs.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                // Stopped before inspect runs, so no later tick can inspect a second time.
                // Deletion is deferred because this code runs within the timer's own signal.
                timer->stop();
                timer->deleteLater();
                inspect(d);
                return;
            }
        }
    });
    timer->start();
}
} // namespace

void TestMessageBoxText::init()
{
    setResponder({});
    qunsetenv("DUNMAR_MESSAGE_LOG");
}

void TestMessageBoxText::messageKeepsMarkupLiterally_data() { addTexts(); }

void TestMessageBoxText::messageKeepsMarkupLiterally()
{
    QFETCH(QString, text);
    // Starts as a value other than the expected one, so a format that was never read cannot pass.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    bool seen = false;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seen = true;
        format = box->textFormat();
        // The name Qt gives the label with a message box's main text. If it is not found, shown
        // stays empty and the comparison fails.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            shown = label->text();
        // Ends the dialog's event loop, so the waiting msgBox call can return.
        box->done(QMessageBox::Ok);
    });
    msgBox(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("t"));
    QVERIFY(seen);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, text);
}

void TestMessageBoxText::inputPromptKeepsMarkupLiterally_data() { addTexts(); }

void TestMessageBoxText::inputPromptKeepsMarkupLiterally()
{
    QFETCH(QString, text);
    bool seen = false;
    bool plain = false;
    QString shown;
    whenShown<QInputDialog>([&](QInputDialog* dlg) {
        seen = true;
        // The prompt's label is found by its content. With no exact match, shown stays empty and
        // plain stays false, and the checks below fail.
        for (QLabel* label : dlg->findChildren<QLabel*>()) {
            if (label->text() == text) {
                shown = label->text();
                plain = label->textFormat() == Qt::PlainText;
            }
        }
        // Rejecting closes the prompt and should also turn cancelled from false to true, which is
        // checked after the call.
        dlg->reject();
    });
    bool cancelled = false;
    inputBox(text, QStringLiteral("t"), QString(), &cancelled);
    QVERIFY(seen);
    QVERIFY(cancelled);
    QCOMPARE(shown, text);
    QVERIFY(plain);
}

QTEST_MAIN(TestMessageBoxText)
#include "tst_messagebox_text.moc"
