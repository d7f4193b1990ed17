// The number of days to download, chosen from the settings menu: an accepted number is rounded
// half to even and stored in the file (the field added when missing); a refused one leaves the
// dialog open with its message and stores nothing.
#include "coordination/frmNDays.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"
#include "support/Render.h"
#include "support/ScriptedResponder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

using namespace testsupport;

class tst_ndays : public QObject {
    Q_OBJECT
private slots:
    void menuStoresTheDays_data();
    void menuStoresTheDays();
    void promptsShowTheirTitles_data();
    void promptsShowTheirTitles();
};

void tst_ndays::menuStoresTheDays_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");   // empty: accepted
    QTest::addColumn<int>("stored");          // -1: the field is not written
    QTest::newRow("45.5 to 46") << "45.5" << QString() << 46;
    QTest::newRow("46.5 to 46") << "46.5" << QString() << 46;
    QTest::newRow("10") << "10" << QString() << 10;
    QTest::newRow("9 refused") << "9" << QStringLiteral("על המספר להיות בין 10 ל- 90") << -1;
    QTest::newRow("91 refused") << "91" << QStringLiteral("על המספר להיות בין 10 ל- 90") << -1;
    QTest::newRow("letters refused") << "abc" << QStringLiteral("יש למלא מספר") << -1;
}

void tst_ndays::menuStoresTheDays()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, stored);
    ScriptedResponder responder;
    // The file has no NDays field yet.
    auto lw = LoadedWindow::fromSql(QStringLiteral(
        "INSERT INTO Defaults (Password, Credit, isAuto) VALUES (NULL, 0, 1);"
        "INSERT INTO category (id, category) VALUES ('+1', 'a'), ('-1', 'b');"
        "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate,"
        " IndTzefi) VALUES ('+1', '2024-03-01', ' ', 'x', 5, 0, 1, 'ZZZZZZZZZZ', 'ללא צבע', 0, 0);"));
    frmMain& w = *lw->window();
    responder.clear();   // what the load said of this small file
    const bool hadField = lw->other().columnExists(QStringLiteral("Defaults"), QStringLiteral("NDays"));
    bool stillOpenAfterRefusal = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<coordination::frmNDays*>(QApplication::activeModalWidget());
        QVERIFY(d);
        d->txtNDays->setText(typed);
        d->cmdOK->click();
        if (!message.isEmpty()) {
            stillOpenAfterRefusal = d->isVisible();
            d->cmdCancel->click();
        }
    });
    w.mnuNDays->trigger();
    if (message.isEmpty()) {
        QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(QLatin1Char('|'))));
        QCOMPARE(int(w.state.nDays), stored);
        QCOMPARE(lw->other().scalar(QStringLiteral("SELECT NDays FROM Defaults")).toInt(), stored);
    } else {
        QVERIFY(stillOpenAfterRefusal);
        QVERIFY(responder.sawText(message));
        QCOMPARE(int(w.state.nDays), 90);
        QCOMPARE(lw->other().columnExists(QStringLiteral("Defaults"), QStringLiteral("NDays")),
                 hadField);
    }
}

void tst_ndays::promptsShowTheirTitles_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::newRow("download days") << "mnuNDays" << QStringLiteral("מספר הימים למשיכה");
    QTest::newRow("reference digits") << "mnuNDigitsForConfirmComparison"
                                      << QStringLiteral("מספר ספרות להשוואת אסמכתאות");
    QTest::newRow("days apart") << "mnuMaxDayDiffForMatch" << QStringLiteral("הבדל ימים מירבי להתאמה");
}

// The settings prompts are wide enough for their titles, in a bold title-bar face beside the
// bar's icon and buttons, however narrow their own fields are.
void tst_ndays::promptsShowTheirTitles()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    auto lw = LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    frmMain& w = *lw->window();
    auto* action = w.findChild<QAction*>(menu);
    QVERIFY(action);
    QString shownTitle;
    int width = 0;
    QFont titleFont;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        QVERIFY(d);
        shownTitle = d->windowTitle();
        width = d->width();
        titleFont = d->font();
        saveWindowPng(d, rendersDir() + QStringLiteral("/prompt-") + menu + QStringLiteral(".png"));
        d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    action->setEnabled(true);
    action->trigger();
    QCOMPARE(shownTitle, title);
    titleFont.setBold(true);
    const int room = 3 * 24 + 24;   // three title-bar buttons and the icon, at their smallest
    QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(title) + room,
             qPrintable(QStringLiteral("%1 wide").arg(width)));
}

QTEST_MAIN(tst_ndays)
#include "tst_ndays.moc"
