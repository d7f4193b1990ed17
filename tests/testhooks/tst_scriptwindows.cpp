// The test script in a window other than the main one: it waits for the window, clicks its check
// box and option button, gives a field the focus and types there, while the dialog is modal; it
// reads what a window shows only once that window has settled; and a name finds the one widget
// that holds it, in the window named before it or in the only window that holds it.
#include "support/TestEnv.h"
#include "support/TestWaits.h"
#include "testhooks/ScriptWindows.h"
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
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>

#include <QScopeGuard>

#include <optional>
#include <utility>

class tst_scriptwindows : public QObject {
    Q_OBJECT
private slots:
    void actsInModalDialog();
    void readsOnceTheWindowHasSettled_data();
    void readsOnceTheWindowHasSettled();
    void actStartsOnceTheOneBeforeIsHandled();
    void nameFindsTheOneWidgetThatHoldsIt_data();
    void nameFindsTheOneWidgetThatHoldsIt();
    void nameThatTwoWindowsHoldIsRefused();
};

namespace {

// Two windows that hold some names both: frmA, and frmB, a window of its own that frmA made (its
// child, as the program's dialogs are their owner's); and a hidden window frmC.
struct TwoWindows {
    QWidget a;
    QWidget* b = new QWidget(&a, Qt::Window);
    QWidget c;
    QPushButton* addA = nullptr;
    QPushButton* addB = nullptr;

    static QPushButton* button(QWidget& window, const char* name)
    {
        auto* button = new QPushButton(QString::fromLatin1(name), &window);
        button->setObjectName(QString::fromLatin1(name));
        window.layout()->addWidget(button);
        return button;
    }
    static QLabel* label(QWidget& window, const char* name)
    {
        auto* label = new QLabel(QString::fromLatin1(name), &window);
        label->setObjectName(QString::fromLatin1(name));
        window.layout()->addWidget(label);
        return label;
    }
    // A menu bar whose menu shows the items, each the window's own (as the main window's are).
    static void menu(QWidget& window, const QStringList& items)
    {
        auto* bar = new QMenuBar(&window);
        window.layout()->setMenuBar(bar);
        QMenu* menu = bar->addMenu(QStringLiteral("menu"));
        for (const QString& name : items) {
            auto* item = new QAction(name, &window);
            item->setObjectName(name);
            menu->addAction(item);
        }
    }

    TwoWindows()
    {
        for (auto [window, name] : {std::pair{&a, "frmA"}, std::pair{b, "frmB"}, std::pair{&c, "frmC"}}) {
            window->setObjectName(QString::fromLatin1(name));
            new QVBoxLayout(window);
        }
        addA = button(a, "cmdAdd");
        addB = button(*b, "cmdAdd");
        label(a, "lblOnlyA");
        label(c, "lblOnlyA");
        label(c, "lblOnlyC");
        label(a, "lblTwin");
        label(a, "lblTwin");
        label(a, "lblShownOnce");
        label(a, "lblShownOnce")->hide();
        button(a, "cmdOff");
        button(*b, "cmdOff")->setEnabled(false);
        button(*b, "cmdOffOnlyB")->setEnabled(false);
        menu(a, {QStringLiteral("mnuGo")});
        menu(*b, {QStringLiteral("mnuGo"), QStringLiteral("mnuOnlyB")});
        a.show();
        b->show();
    }
};

} // namespace

// What a name finds: for "WINDOW/NAME" the widget or menu item in that window; for a name alone,
// the only one that holds it in a shown window; nothing where that window or name is not shown;
// a clash, naming each window that holds it, where more than one holds it. frmB being frmA's
// child, a lookup that takes frmA's children for its own finds frmB's too.
void tst_scriptwindows::nameFindsTheOneWidgetThatHoldsIt_data()
{
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("act");
    QTest::addColumn<QString>("window");   // of the one found; empty when none is
    QTest::addColumn<bool>("held");
    QTest::addColumn<QStringList>("clash");   // what the clash says; empty when none
    const QStringList twoWindows{QStringLiteral("in 2 windows, \"frmA\" and \"frmB\": name the window")};
    QTest::newRow("two windows") << false << "cmdAdd" << false << "" << true << twoWindows;
    QTest::newRow("two windows, to act") << false << "cmdAdd" << true << "" << true << twoWindows;
    QTest::newRow("a disabled one holds it too") << false << "cmdOff" << true << "" << true << twoWindows;
    QTest::newRow("qualified") << false << "frmA/cmdAdd" << true << "frmA" << true << QStringList();
    QTest::newRow("qualified, the made window") << false << "frmB/cmdAdd" << true << "frmB" << true << QStringList();
    QTest::newRow("unknown window") << false << "frmNone/cmdAdd" << false << "" << false << QStringList();
    QTest::newRow("qualified by the hidden window") << false << "frmC/lblOnlyA" << false << "" << false << QStringList();
    QTest::newRow("qualified by a window without it") << false << "frmB/lblOnlyA" << false << "" << false << QStringList();
    QTest::newRow("only in one window, hidden one not counted") << false << "lblOnlyA" << false << "frmA" << true << QStringList();
    QTest::newRow("only in the hidden window") << false << "lblOnlyC" << false << "" << false << QStringList();
    QTest::newRow("a window's own name") << false << "frmB" << false << "frmB" << true << QStringList();
    QTest::newRow("two in one window") << false << "lblTwin" << false << "" << true
                                       << QStringList{QStringLiteral("held by 2 visible widgets in the window \"frmA\"")};
    QTest::newRow("the hidden twin not counted") << false << "lblShownOnce" << false << "frmA" << true << QStringList();
    QTest::newRow("disabled, read") << false << "cmdOffOnlyB" << false << "frmB" << true << QStringList();
    QTest::newRow("disabled, to act") << false << "cmdOffOnlyB" << true << "" << true << QStringList();
    QTest::newRow("menu item of two windows") << true << "mnuGo" << true << "" << true << twoWindows;
    QTest::newRow("menu item qualified") << true << "frmB/mnuGo" << true << "frmB" << true << QStringList();
    QTest::newRow("menu item of one window") << true << "mnuOnlyB" << true << "frmB" << true << QStringList();
}

void tst_scriptwindows::nameFindsTheOneWidgetThatHoldsIt()
{
    QFETCH(bool, menu);
    QFETCH(QString, name);
    QFETCH(bool, act);
    QFETCH(QString, window);
    QFETCH(bool, held);
    QFETCH(QStringList, clash);
    TwoWindows windows;
    using testhooks::script::Use;
    const testhooks::script::Found found = menu ? testhooks::script::findMenuItem(name)
                                                : testhooks::script::findWidget(name, act ? Use::Act : Use::Read);
    const QWidget* holder = menu && found.object ? qobject_cast<QWidget*>(found.object->parent()) : found.widget();
    QCOMPARE(holder ? holder->window()->objectName() : QString(), window);
    QCOMPARE(found.held, held);
    for (const QString& said : clash)
        QVERIFY2(found.clash.contains(said), qPrintable(found.clash));
    QCOMPARE(found.clash.isEmpty(), clash.isEmpty());
}

// A script's click on a name that two windows hold stops the script with a refusal naming both
// windows, and clicks neither; the same name after its window is clicked in that window.
void tst_scriptwindows::nameThatTwoWindowsHoldIsRefused()
{
    testsupport::TestEnv env;
    const QString log = env.data + QStringLiteral("/messages.txt");
    qputenv("DUNMAR_MESSAGE_LOG", log.toLocal8Bit());
    const auto unset = qScopeGuard([] { qunsetenv("DUNMAR_MESSAGE_LOG"); });
    frmMain w;   // the script's window
    TwoWindows windows;
    QStringList clicked;
    QObject::connect(windows.addA, &QPushButton::clicked, &windows.a, [&clicked] { clicked << QStringLiteral("frmA"); });
    QObject::connect(windows.addB, &QPushButton::clicked, &windows.a, [&clicked] { clicked << QStringLiteral("frmB"); });

    testhooks::TestScript script(w, {QStringLiteral("click frmB/cmdAdd"), QStringLiteral("click cmdAdd"),
                                     QStringLiteral("click frmA/cmdAdd")});
    WAIT_VERIFY(script.finished());
    QCoreApplication::processEvents();   // a click posted last would run now
    QCOMPARE(clicked, QStringList{QStringLiteral("frmB")});
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString messages = QString::fromUtf8(f.readAll());
    QVERIFY2(messages.contains(QStringLiteral("script: cannot click cmdAdd: refused (\"cmdAdd\" is held in 2 windows, "
                                              "\"frmA\" and \"frmB\": name the window, as WINDOW/cmdAdd)")),
             qPrintable(messages));
}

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
