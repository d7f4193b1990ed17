// The test script in a window other than the main one: it waits for the window, clicks its check
// box and option button, gives a field the focus and types there, while the dialog is modal; and
// it reads what a window shows only once that window has settled.
#include "support/TestEnv.h"
#include "support/TestWaits.h"
#include "testhooks/TestScript.h"
#include "shell/Settling.h"
#include "shell/TestGates.h"
#include "shell/frmMain.h"
#include "startup/StartupController.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>

#include <optional>

class tst_scriptwindows : public QObject {
    Q_OBJECT
private slots:
    void actsInModalDialog();
    void readsOnceTheWindowHasSettled_data();
    void readsOnceTheWindowHasSettled();
    void actStartsOnceTheOneBeforeIsHandled();
};

void tst_scriptwindows::actsInModalDialog()
{
    frmMain w;
    startup::installStartupAndShutdown(w);
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("dlgTest"));
    dlg.setWindowTitle(QStringLiteral("בדיקה"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* chk = new QCheckBox(QStringLiteral("a"), &dlg);
    chk->setObjectName(QStringLiteral("chkA"));
    auto* opt1 = new QRadioButton(QStringLiteral("1"), &dlg);
    opt1->setObjectName(QStringLiteral("optOne"));
    opt1->setChecked(true);
    auto* opt2 = new QRadioButton(QStringLiteral("2"), &dlg);
    opt2->setObjectName(QStringLiteral("optTwo"));
    auto* first = new QLineEdit(&dlg);
    first->setObjectName(QStringLiteral("txtFirst"));
    auto* amount = new QLineEdit(&dlg);
    amount->setObjectName(QStringLiteral("txtAmount"));
    for (QWidget* c : {static_cast<QWidget*>(chk), static_cast<QWidget*>(opt1),
                       static_cast<QWidget*>(opt2), static_cast<QWidget*>(first),
                       static_cast<QWidget*>(amount)})
        layout->addWidget(c);

    testhooks::TestScript script(
        w, {QStringLiteral("window בדיקה"), QStringLiteral("click chkA"),
            QStringLiteral("click optTwo"), QStringLiteral("focus txtAmount"),
            QStringLiteral("type 12"), QStringLiteral("key Backspace"), QStringLiteral("type 5")});
    dlg.setModal(true);
    QTimer::singleShot(0, &dlg, [&] { dlg.show(); });
    WAIT_VERIFY(script.finished());
    WAIT_VERIFY(chk->isChecked());
    QVERIFY(opt2->isChecked());
    QVERIFY(!opt1->isChecked());
    QCOMPARE(amount->text(), QStringLiteral("15"));
    QVERIFY(first->text().isEmpty());
}

// A window whose work is under way when the script reads its label: by its own check, or by a
// refresh ahead of it; the read waits and finds what the work showed. Work that a test holds at
// a gate stays as it is until released: the read takes what the window shows meanwhile.
void tst_scriptwindows::readsOnceTheWindowHasSettled_data()
{
    QTest::addColumn<QString>("unsettledBy");
    QTest::addColumn<QString>("read");
    QTest::newRow("its own check") << "check" << "after";
    QTest::newRow("a refresh ahead") << "refresh" << "after";
    QTest::newRow("work held at a gate") << "gate" << "before";
}

void tst_scriptwindows::readsOnceTheWindowHasSettled()
{
    QFETCH(QString, unsettledBy);
    QFETCH(QString, read);
    testsupport::TestEnv env;
    frmMain w;   // the script's window
    QWidget window;
    auto* label = new QLabel(QStringLiteral("before"), &window);
    label->setObjectName(QStringLiteral("lblState"));
    window.show();
    bool loading = true;
    std::optional<shell::RefreshAhead> ahead;
    const auto settle = [&] {
        label->setText(QStringLiteral("after"));
        loading = false;
        ahead.reset();
    };
    if (unsettledBy == QLatin1String("refresh"))
        ahead.emplace(window);
    else
        shell::setSettledCheck(window, [&loading] { return !loading; });
    const QString gate = QStringLiteral("settle");
    if (unsettledBy == QLatin1String("gate")) {
        shell::holdGate(gate);
        shell::afterGate(gate, &window, settle);
    } else {
        QTimer::singleShot(300, &window, settle);   // a while after the script's first try
    }

    const QString path = env.data + QStringLiteral("/read.txt");
    testhooks::TestScript script(w, {QStringLiteral("text lblState ") + path});
    WAIT_VERIFY(script.finished());
    shell::releaseGate(gate);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), read);
    WAIT_VERIFY(!loading);
}

// A click whose handling yields to the event loop a while (a long piece of work repainting the
// window) is handled whole before the next click starts.
void tst_scriptwindows::actStartsOnceTheOneBeforeIsHandled()
{
    frmMain w;   // the script's window
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* slow = new QPushButton(QStringLiteral("slow"), &window);
    slow->setObjectName(QStringLiteral("cmdSlow"));
    auto* quick = new QPushButton(QStringLiteral("quick"), &window);
    quick->setObjectName(QStringLiteral("cmdQuick"));
    layout->addWidget(slow);
    layout->addWidget(quick);
    QStringList handled;
    QObject::connect(slow, &QPushButton::clicked, &window, [&handled] {
        handled << QStringLiteral("slow started");
        for (QElapsedTimer t; !t.isValid() || t.elapsed() < 300;) {
            if (!t.isValid())
                t.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        handled << QStringLiteral("slow ended");
    });
    QObject::connect(quick, &QPushButton::clicked, &window, [&handled] { handled << QStringLiteral("quick"); });
    window.show();

    testhooks::TestScript script(w, {QStringLiteral("click cmdSlow"), QStringLiteral("click cmdQuick")});
    WAIT_VERIFY(script.finished());
    WAIT_COMPARE(handled.size(), 3);
    QCOMPARE(handled, (QStringList{QStringLiteral("slow started"), QStringLiteral("slow ended"), QStringLiteral("quick")}));
}

QTEST_MAIN(tst_scriptwindows)
#include "tst_scriptwindows.moc"
