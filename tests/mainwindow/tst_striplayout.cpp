// The button strip of the split screens at common widths. The window starts as the program
// starts it (the open dialog of the repair run, mode 2, kept open after the load) and goes on to
// the coordination screen (mode 0: the bank button, the bank's rows taken in, the balances
// agreeing, or differing and left as they are) or the daily summary (mode 6, from its menu).
// No two visible controls of the strip overlap, each lies inside the strip and the strip inside
// the window, every button shows its caption and the bank label shows all its text. Rendered to
// <build>/renders/strip-mode<N>[-differ]-<W>x<H>.png.
#include "app/MainWindowServices.h"
#include "shell/frmMain.h"
#include "startup/StartupController.h"
#include "support/ScriptedResponder.h"
#include "support/SimulatedBank.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What is wrong with the strip and the bank label as they stand.
QStringList stripProblems(frmMain& w)
{
    QStringList problems = testsupport::placementProblems(w.frameButtons);
    const QRect client = w.centralWidget()->rect();
    for (QWidget* outer : {static_cast<QWidget*>(w.frameButtons), static_cast<QWidget*>(w.lblBankInfo)}) {
        if (!outer->isHidden() && !client.contains(outer->geometry()))
            problems << outer->objectName() + QStringLiteral(" reaches outside the window");
    }
    for (QPushButton* b : w.frameButtons->findChildren<QPushButton*>()) {
        if (b->isHidden())
            continue;
        if (b->text().isEmpty() && b->icon().isNull())
            problems << b->objectName() + QStringLiteral(" shows neither caption nor picture");
        else if (b->minimumSizeHint().width() > b->width())
            problems << b->objectName() + QStringLiteral(" is too narrow for \"") + b->text() + '"';
    }
    if (!w.chkShowCoordinatedRows->isHidden()
        && w.chkShowCoordinatedRows->sizeHint().width() > w.chkShowCoordinatedRows->width())
        problems << QStringLiteral("chkShowCoordinatedRows is too narrow for its caption");
    if (!w.lblBankInfo->isHidden()) {
        if (w.lblBankInfo->fontMetrics().horizontalAdvance(w.lblBankInfo->text())
            > w.lblBankInfo->contentsRect().width() - w.lblBankInfo->indent())
            problems << QStringLiteral("lblBankInfo is too narrow for its text");
        // No letter touches the label's edges: its outermost columns show the background alone.
        const QImage label = w.lblBankInfo->grab().toImage();
        for (const int x : {0, label.width() - 1}) {
            for (int y = 1; y < label.height(); ++y) {
                if (label.pixel(x, y) != label.pixel(x, 0)) {
                    problems << QStringLiteral("lblBankInfo's text is cut at its edge (column %1)").arg(x);
                    break;
                }
            }
        }
    }
    // The floating find-matches button hangs under "חפש התאמה" and the check box beside it, and
    // covers no other control of the strip.
    if (auto* floating = w.findChild<QWidget*>(QStringLiteral("frmButton")); floating && floating->isVisible()) {
        const QRect banner(floating->mapTo(&w, QPoint(0, 0)), floating->size());
        for (QWidget* c : w.frameButtons->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isHidden() || c == w.cmdSpecialFind || c == w.chkShowCoordinatedRows)
                continue;
            if (banner.intersects(QRect(c->mapTo(&w, QPoint(0, 0)), c->size())))
                problems << QStringLiteral("the floating button covers ") + c->objectName();
        }
    }
    return problems;
}

} // namespace

class tst_striplayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void splitScreenStrip_data();
    void splitScreenStrip();

private:
    QTemporaryDir m_runtime;
};

void tst_striplayout::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QApplication::setLayoutDirection(Qt::RightToLeft);   // as the program sets it
}

void tst_striplayout::splitScreenStrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("bankSql");   // after the bank's rows; mode 0 only
    QTest::addColumn<QSize>("size");
    // The window's smallest size, a small one of a small screen, its starting size, the client
    // width under a window manager on a 1280x1024 screen, and wider windows.
    for (const QSize size : {QSize(600, 420), QSize(614, 432), QSize(1024, 720), QSize(1020, 960),
                             QSize(1100, 800), QSize(1200, 800), QSize(1280, 1024), QSize(1600, 1000)}) {
        QTest::addRow("coordination, %dx%d", size.width(), size.height()) << 0 << QString() << size;
        // The bank 25.40 higher: the balances differ and the user leaves the remedies.
        QTest::addRow("balances differ, %dx%d", size.width(), size.height())
            << 0 << QStringLiteral("\nUPDATE poalimOsh SET balance = balance + 25.40;\n") << size;
        QTest::addRow("daily summary, %dx%d", size.width(), size.height()) << 6 << QString() << size;
    }
}

void tst_striplayout::splitScreenStrip()
{
    QFETCH(int, mode);
    QFETCH(QString, bankSql);
    QFETCH(QSize, size);
    testsupport::TestEnv env;
    const QString file = testsupport::buildCfxFromSql(
        env.data, testsupport::fixtureText(QStringLiteral("basic.sql")) + testsupport::kSimulatedBankBinding,
        QStringLiteral("strip.cfx"));
    testsupport::makeParamsDb(env.sys, {{QStringLiteral("directory"), env.data}});
    testsupport::ScriptedResponder answers;
    testsupport::OpenDialogDriver driver(file);
    frmMain w;
    app::installMainWindowServices(w);
    std::optional<int> endCode;
    w.endProcess = [&endCode](int c) { endCode = c; };
    startup::StartupController::install(w).stayAfterLoad = true;
    w.resize(size);
    w.Form_Load({});
    app::showAfterFormLoad(w);
    WAIT_VERIFY(w.grid.isLoaded && w.isVisible() && !w.grid.openDBisBusy);
    QCOMPARE(w.state.progMode, 2);
    if (mode == 0) {
        QVERIFY(testsupport::writeSimulatedBankFile(bankSql));
        w.chkSimulate->setChecked(true);
        // The remedies of differing balances: "do nothing", the choice offered first.
        QTimer answerBalance;
        connect(&answerBalance, &QTimer::timeout, &w, [&w] {
            if (auto* balance = w.findChild<QDialog*>(QStringLiteral("frmBalance")); balance && balance->isVisible())
                balance->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        answerBalance.start(50);
        w.cmdBankCoordination->click();
        if (bankSql.isEmpty()) {
            // The balances agreed: the coordination screen's commands are shown.
            WAIT_VERIFY(w.cmdExitCoordination->isVisible());
            QVERIFY(w.chkShowCoordinatedRows->isVisible());
        } else {
            WAIT_VERIFY(w.cmdGoToAutomaticCoordination->isVisible());
        }
        QVERIFY(w.lblBankInfo->isVisible());
    } else {
        w.mnuDailySummary->trigger();
        WAIT_COMPARE(w.state.progMode, 6);
    }
    QCOMPARE(w.state.progMode, mode);
    QCOMPARE(w.size(), size);
    QVERIFY(!endCode.has_value());
    const QString png = testsupport::rendersDir()
                        + QStringLiteral("/strip-mode%1%2-%3x%4.png")
                              .arg(mode).arg(bankSql.isEmpty() ? "" : "-differ")
                              .arg(size.width()).arg(size.height());
    QVERIFY(testsupport::saveWindowPng(&w, png));
    const QStringList problems = stripProblems(w);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n')) + QStringLiteral("\nsee ") + png));
}

QTEST_MAIN(tst_striplayout)
#include "tst_striplayout.moc"
