// The mouse wheel of the main window (page scrolling of grids, the chart scroll bar) and the
// keyboard-layout service.
#include "platform/FlexGrid.h"
#include "shell/KeyboardLayouts.h"
#include "shell/WheelService.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>
#include <QWheelEvent>

using platform::FlexGrid;

namespace {

// Rows first..last are visible (the fixed row 0 always is).
std::function<bool(int)> visibleRange(int first, int last, int rows)
{
    // Captures by value, so the returned function stays usable after this call. With first 50,
    // last 58 and rows 100 it accepts 0 and 50 to 58, and refuses 49, 59 and anything outside 0 to
    // 99.
    return [=](int r) { return r >= 0 && r < rows && (r == 0 || (r >= first && r <= last)); };
}

// Sends one wheel event to the centre of target. A positive delta turns the wheel away from the
// user, and 120 is one notch.
void sendWheel(QWidget* target, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint local(target->width() / 2, target->height() / 2);
    const QPoint global = target->mapToGlobal(local);
    // The pixel delta is left empty, so only the angle delta carries the movement.
    QWheelEvent ev(QPointF(local), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                   Qt::NoScrollPhase, false);
    // As from the mouse: only such events travel up to the parents that the grid leaves them to
    // (sendEvent would clear the mark).
    QSpontaneKeyEvent::setSpontaneous(&ev);
    qApp->notify(target, &ev);
}

// A window with the two grids side by side and the chart with its scroll bar below them.
struct Window {
    // The one member held by value. The others are created without a parent and become its
    // children through the layouts, so it deletes them when the Window goes.
    QWidget form;
    FlexGrid* main = new FlexGrid;
    FlexGrid* bank = new FlexGrid;
    QWidget* chart = new QWidget;
    QScrollBar* bar = new QScrollBar(Qt::Horizontal);

    Window()
    {
        form.setObjectName("frmMain");
        main->setObjectName("msfgMain");
        bank->setObjectName("msfgBank");
        chart->setObjectName("picChart");
        bar->setObjectName("HScrollChart");
        for (FlexGrid* g : {main, bank}) {
            g->setCols(3);
            // Row 0 is the fixed one, so the scrolling rows are 1 to 100. The fixed height below
            // shows only some of them, which leaves room to scroll.
            g->setRows(101);
            g->setFixedRows(1);
            g->setFixedCols(1);
            g->setFixedHeight(200);
        }
        chart->setFixedHeight(80);
        bar->setRange(0, 100);
        // Two steps of 5 away from the minimum, so the chart test can reach 0 exactly and then try
        // to pass it.
        bar->setValue(10);
        auto* grids = new QHBoxLayout;
        grids->addWidget(main);
        grids->addWidget(bank);
        // Created on the form, so the widgets placed in it and in the nested grids layout get the
        // form as their parent.
        auto* layout = new QVBoxLayout(&form);
        layout->addLayout(grids);
        layout->addWidget(chart);
        layout->addWidget(bar);
        form.resize(500, 400);
        form.show();
    }
};

} // namespace

class TestWheel : public QObject {
    Q_OBJECT
private slots:
    void pageScroll_data();
    void pageScroll();
    void chartScroll_data();
    void chartScroll();
    void pointInWindowIncludesEdges();

    void wheelOverBankGridScrollsOnlyIt();
    void wheelOverChartMovesScrollBar();
    void windowHandlerByName();
    void unhookedWindowIgnoresWheel();

    void keyboardLayouts_data();
    void keyboardLayouts();
    void initialLayoutIsRestored();
};

// Each row gives the page's measures and the row expected on top after one wheel event. Turning
// down brings the last visible row to the top; turning up goes back by the page less two rows, one
// for the fixed row and one that stays in view.
void TestWheel::pageScroll_data()
{
    QTest::addColumn<int>("heightTwips");
    QTest::addColumn<int>("row0Twips");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("lastVisible");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("expected");   // -1: does not scroll

    // 2400 / 240: a page of 10 rows; the fixed row takes one, so rows top..top+8 show.
    QTest::newRow("down from the top") << 2400 << 240 << 100 << 1 << 9 << -120 << 9;
    QTest::newRow("down, rotation 0 counts as towards the user")
        << 2400 << 240 << 100 << 1 << 9 << 0 << 9;
    // 50 - (10 - 2) = 42: rows 42 to 50 then show, and the old top row is now the last.
    QTest::newRow("up a page") << 2400 << 240 << 100 << 50 << 58 << 120 << 42;
    QTest::newRow("up, the smallest positive rotation") << 2400 << 240 << 100 << 50 << 58 << 1
                                                        << 42;
    // 3 - 8 would be -5; the top row stops at 1 because row 0 is the fixed one.
    QTest::newRow("up from the first page stops at row 1")
        << 2400 << 240 << 100 << 3 << 11 << 120 << 1;
    // With 100 rows counted from 0 the last is 99, and it may itself become the top row.
    QTest::newRow("down near the end stops at the last row")
        << 2400 << 240 << 100 << 95 << 99 << -120 << 99;
    // 3000 / 240 is a page of 12 whole rows for only 10, so there is nowhere to scroll.
    QTest::newRow("every row fits") << 3000 << 240 << 10 << 1 << 9 << -120 << -1;
    // The page holds 10 rows and there are 10: only a page larger than the row count stops the
    // scrolling.
    QTest::newRow("page equal to the rows still scrolls")
        << 2400 << 240 << 10 << 1 << 9 << -120 << 9;
    // The page length is the height divided by this row's, so a zero has to be caught before the
    // division.
    QTest::newRow("row 0 without height") << 2400 << 0 << 100 << 1 << 9 << -120 << -1;
    // A lastVisible of 0 is a mark for pageScroll(), which then passes a function that calls no
    // row visible, not even row 0.
    QTest::newRow("no row of the page visible") << 2400 << 240 << 100 << 5 << 0 << -120 << -1;
    // Rows 20 to 30 show, two more than the nine a page is reckoned to hold; the row that really
    // shows last still becomes the top.
    QTest::newRow("the whole page visible") << 2400 << 240 << 100 << 20 << 30 << -120 << 30;
}

void TestWheel::pageScroll()
{
    QFETCH(int, heightTwips);
    QFETCH(int, row0Twips);
    QFETCH(int, rows);
    QFETCH(int, topRow);
    QFETCH(int, lastVisible);
    QFETCH(int, rotation);
    QFETCH(int, expected);
    const shell::wheel::GridPage page{heightTwips, row0Twips, rows, topRow};
    // Both branches need the same type, so the lambda is wrapped in a std::function by hand.
    const auto visible = lastVisible == 0 ? std::function<bool(int)>([](int) { return false; })
                                          : visibleRange(topRow, lastVisible, rows);
    const auto got = shell::wheel::flexGridNewTopRow(page, rotation, visible);
    // No row is numbered -1, so it can stand for an empty result.
    QCOMPARE(got.value_or(-1), expected);
}

// The expected step is rotation / 24, taken away from the value, so one notch of 120 moves by 5.
// chartScroll() sets the range to 0 to 100.
void TestWheel::chartScroll_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("expected");   // -1: unchanged
    QTest::newRow("away from the user moves back 5") << 10 << 120 << 5;
    QTest::newRow("towards the user moves on 5") << 10 << -120 << 15;
    QTest::newRow("down to the minimum exactly") << 5 << 120 << 0;
    // 3 - 5 = -2 lies outside the range, and the move is dropped whole: the value is not brought
    // to 0. In the same way 98 + 5 = 103 is not cut to 100 in the next row.
    QTest::newRow("past the minimum: unchanged") << 3 << 120 << -1;
    QTest::newRow("past the maximum: unchanged") << 98 << -120 << -1;
    QTest::newRow("two notches") << 50 << 240 << 40;
    // 60 / 24 = 2.5 goes to 2, giving 48; rounding halves up would give 47.
    QTest::newRow("half step rounds to even") << 50 << 60 << 48;
    // 84 / 24 = 3.5 goes to 4, giving 46; cutting off the fraction would give 47. Together with
    // the row above this pins down rounding to even.
    QTest::newRow("odd half step rounds to even") << 50 << 84 << 46;
}

void TestWheel::chartScroll()
{
    QFETCH(int, value);
    QFETCH(int, rotation);
    QFETCH(int, expected);
    QCOMPARE(shell::wheel::chartScrollValue(value, rotation, 0, 100).value_or(-1), expected);
}

void TestWheel::pointInWindowIncludesEdges()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form, testsupport::testWaitLimit()));
    const QPoint tl = w.bank->mapToGlobal(QPoint(0, 0));
    // One pixel past the grid's last column, as bottom is past its last row. Both still count as
    // inside, and the first point refused below is at bottom + 1.
    const int right = tl.x() + w.bank->width();
    const int bottom = tl.y() + w.bank->height();
    QVERIFY(shell::wheel::isPointInWindow(w.bank, tl.x(), tl.y()));
    QVERIFY(shell::wheel::isPointInWindow(w.bank, right, bottom));
    QVERIFY(!shell::wheel::isPointInWindow(w.bank, tl.x() - 1, tl.y()));
    QVERIFY(!shell::wheel::isPointInWindow(w.bank, tl.x(), bottom + 1));
    // A missing window contains no point.
    QVERIFY(!shell::wheel::isPointInWindow(nullptr, tl.x(), tl.y()));
}

void TestWheel::wheelOverBankGridScrollsOnlyIt()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form, testsupport::testWaitLimit()));
    WheelService service;
    service.WheelHook(&w.form);
    QCOMPARE(w.bank->topRow(), 1);

    // The last row shown before the notch becomes the top row.
    int lastShown = 1;
    // Found by asking the grid, since the number of rows that fit depends on the row height in
    // use. It ends because the grid is too low to show all of its rows.
    while (w.bank->rowIsVisible(lastShown + 1))
        ++lastShown;
    // Makes sure that the notch has a visible distance to move; otherwise the check on the top row
    // would prove little.
    QVERIFY(lastShown > 2);
    QSignalSpy scrolled(w.bank, &FlexGrid::Scroll);
    // Sent to the viewport, the child that is under the mouse in a real window.
    sendWheel(w.bank->viewport(), -120);
    QCOMPARE(w.bank->topRow(), lastShown);
    // One notch is one scroll: a second signal would mean that the grid was moved twice for the
    // same event.
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(w.main->topRow(), 1);

    // Away from the user: back to the first row, not past it.
    sendWheel(w.bank->viewport(), 120);
    QCOMPARE(w.bank->topRow(), 1);
    sendWheel(w.bank->viewport(), 120);
    QCOMPARE(w.bank->topRow(), 1);

    // Many notches down end on the last page, never beyond the last row.
    for (int i = 0; i < 30; ++i)
        sendWheel(w.bank->viewport(), -120);
    // Row 100 is the last of the 101 rows.
    QVERIFY(w.bank->rowIsVisible(100));
    QVERIFY(w.bank->topRow() <= 100);
    QCOMPARE(w.main->topRow(), 1);
    QCOMPARE(w.bar->value(), 10);
}

// The bar goes 10, 5, 0, stays at 0 for the notch that would reach -5, then returns to 5, while
// neither grid moves.
void TestWheel::wheelOverChartMovesScrollBar()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form, testsupport::testWaitLimit()));
    WheelService service;
    service.WheelHook(&w.form);
    sendWheel(w.chart, 120);
    QCOMPARE(w.bar->value(), 5);
    sendWheel(w.chart, 120);
    QCOMPARE(w.bar->value(), 0);
    sendWheel(w.chart, 120);   // would pass the minimum
    QCOMPARE(w.bar->value(), 0);
    sendWheel(w.chart, -120);
    QCOMPARE(w.bar->value(), 5);
    QCOMPARE(w.main->topRow(), 1);
    QCOMPARE(w.bank->topRow(), 1);
}

namespace {
// A window with a wheel handler of its own. It is a slot in a Q_OBJECT class, so it can be found
// by name through the meta-object; each call is recorded as its four arguments in order.
class FormWithHandler : public QWidget {
    Q_OBJECT
public:
    QList<QList<int>> calls;
public slots:
    void MouseWheel(int keys, int rotation, int x, int y) { calls << QList<int>{keys, rotation, x, y}; }
};
} // namespace

void TestWheel::windowHandlerByName()
{
    FormWithHandler form;
    auto* child = new QWidget(&form);
    child->setGeometry(10, 10, 50, 50);
    form.resize(200, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, testsupport::testWaitLimit()));
    WheelService service;
    service.WheelHook(&form);
    // The child does not handle the wheel itself; its form's handler is the one expected to run.
    sendWheel(child, -240, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(form.calls.size(), 1);
    // The middle of the 50 x 50 child, the same point that sendWheel() aims at, in screen
    // coordinates.
    const QPoint centre = child->mapToGlobal(QPoint(25, 25));
    // The two notches arrive as one call with the full -240, and both modifier keys together as
    // 12.
    QCOMPARE(form.calls[0], (QList<int>{12, -240, centre.x(), centre.y()}));

    // A given handler takes the place of the window's own.
    QList<int> rotations;
    // Hooks the same form again without unhooking it first. The handler holds rotations by
    // reference, so no wheel event may reach the form once that list is gone.
    service.WheelHook(&form, [&](int, int rotation, int, int) { rotations << rotation; });
    sendWheel(child, 120);
    QCOMPARE(rotations, QList<int>{120});
    // Still the one call from before: the form's own slot was not run as well.
    QCOMPARE(form.calls.size(), 1);
}

void TestWheel::unhookedWindowIgnoresWheel()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form, testsupport::testWaitLimit()));
    WheelService service;
    service.WheelHook(&w.form);
    service.WheelUnHook();
    QCOMPARE(service.hookedWindow(), nullptr);
    // With nothing hooked the grid has to stay where it is, so its paging comes from the service
    // and not from the grid.
    sendWheel(w.bank->viewport(), -120);
    sendWheel(w.chart, 120);
    QCOMPARE(w.bank->topRow(), 1);
    QCOMPARE(w.bar->value(), 10);
}

// "result" is what SetKbLayout returns and "loaded" whether it announces a layout. They differ
// when the layout is already active: that succeeds without loading anything.
void TestWheel::keyboardLayouts_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("after");
    QTest::newRow("to hebrew") << "00000409" << "0000040d" << true << true << "0000040d";
    QTest::newRow("to english") << "0000040d" << "00000409" << true << true << "00000409";
    QTest::newRow("already active: nothing loaded")
        << "0000040d" << "0000040d" << true << false << "0000040d";
    // Names are compared without regard to case, and the active name keeps its lower-case
    // spelling.
    QTest::newRow("same layout in upper case") << "0000040d" << "0000040D" << true << false
                                               << "0000040d";
    QTest::newRow("not a layout name") << "00000409" << "hebrew" << false << false << "00000409";
    QTest::newRow("empty name") << "00000409" << "" << false << false << "00000409";
}

void TestWheel::keyboardLayouts()
{
    QFETCH(QString, active);
    QFETCH(QString, requested);
    QFETCH(bool, result);
    QFETCH(bool, loaded);
    QFETCH(QString, after);
    KeyboardLayouts layouts(nullptr, active);
    // Attached after construction, so it counts only what SetKbLayout loads.
    QSignalSpy spy(&layouts, &KeyboardLayouts::layoutLoaded);
    QCOMPARE(layouts.SetKbLayout(requested), result);
    QCOMPARE(spy.count(), loaded ? 1 : 0);
    QCOMPARE(layouts.GetKeyboardLayoutName(), after);
}

void TestWheel::initialLayoutIsRestored()
{
    KeyboardLayouts layouts(nullptr, "0000040d");
    QCOMPARE(layouts.initialLocId(), QString("0000040d"));
    layouts.switchToEnglish();
    QCOMPARE(layouts.GetKeyboardLayoutName(), QString(KeyboardLayouts::English));
    layouts.switchToHebrew();
    layouts.switchToEnglish();
    // English is active at this point, so the check below sees a real change back to the layout
    // given at construction; the switches in between must not have replaced it.
    layouts.switchToInitialLanguage();
    QCOMPARE(layouts.GetKeyboardLayoutName(), QString("0000040d"));
    // A start-up layout that could not be read counts as US English.
    KeyboardLayouts unreadable(nullptr, "");
    QCOMPARE(unreadable.initialLocId(), QString(KeyboardLayouts::English));
}

QTEST_MAIN(TestWheel)
#include "tst_wheel.moc"
