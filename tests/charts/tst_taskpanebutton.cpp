// The task-pane button: its states under the mouse, the toggle, the stored properties and the
// drawing (shape cut from the bitmap, caption placement).
#include "charts/uctlTaskpaneButton.h"
#include "support/TestWaits.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

// Drives a real button widget with mouse events and setter calls, then checks its state number,
// Click signals, draw counter, caption and clipping region. Each test builds its own button, so no
// state passes from one to the next. The two tests that follow the mouse first show the button and
// wait until it is exposed; the others work on a button never shown. The press, release and move
// helpers hit points inside the button and carry the event scripts of the transition table.
class tst_TaskpaneButton : public QObject {
    Q_OBJECT

    static void press(uctlTaskpaneButton& b) { QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(20, 10)); }
    static void release(uctlTaskpaneButton& b) { QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(20, 10)); }
    // Exactly one move event (QTest::mouseMove may deliver more than one).
    static void move(uctlTaskpaneButton& b)
    {
        // No button is held in this event, so it stands for plain hovering and not a drag.
        QMouseEvent e(QEvent::MouseMove, QPointF(21, 11), b.mapToGlobal(QPointF(21, 11)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent runs the handler before it returns, so the event can live on the stack. The
        // real mouse cursor stays where it was, which the hover test relies on.
        QCoreApplication::sendEvent(&b, &e);
    }

private slots:
    // Each row: the type, the state set first, the events ("p" press, "r" release, "m" move),
    // the state after them and the number of Click signals.
    void transitions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("clicks");
        // The numbers are the button's states: 0 normal, 1 disabled, 2 pressed, 3 hover, 4
        // checked.
        QTest::newRow("plain press") << "" << 0 << "p" << 2 << 0;
        QTest::newRow("plain click") << "" << 0 << "pr" << 3 << 1;
        QTest::newRow("move hovers") << "" << 0 << "m" << 3 << 0;
        QTest::newRow("disabled ignores the mouse") << "" << 1 << "mpr" << 1 << 0;
        QTest::newRow("check from hover") << "check" << 3 << "pr" << 4 << 1;
        // A toggle released from the checked state goes to normal (0), whereas a plain click ends
        // in hover (3). It still counts as one Click.
        QTest::newRow("check pressed again") << "check" << 4 << "pr" << 0 << 1;
        QTest::newRow("checked ignores moves") << "check" << 4 << "m" << 4 << 0;
        // State 4 holds only for the type "check"; with an empty type a press leads to 2 as from
        // any other enabled state.
        QTest::newRow("plain in checked state") << "" << 4 << "p" << 2 << 0;
    }
    void transitions()
    {
        QFETCH(QString, type);
        QFETCH(int, start);
        QFETCH(QString, events);
        QFETCH(int, end);
        QFETCH(int, clicks);
        uctlTaskpaneButton b;
        b.resize(160, 32);
        b.setCaption(QStringLiteral("הצג"));
        b.setButtonType(type);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b, testsupport::testWaitLimit()));
        b.setState(qint16(start));
        // The spy is made after the start state is set, so the count covers the scripted events
        // alone.
        QSignalSpy clicked(&b, &uctlTaskpaneButton::Click);
        for (QChar e : events) {
            if (e == 'p') press(b);
            else if (e == 'r') release(b);
            else move(b);
        }
        QCOMPARE(int(b.getState()), end);
        QCOMPARE(clicked.count(), clicks);
    }

    // The first move sets hover without starting the leave timer, and the second starts it. Only
    // then can a cursor outside the button bring the state back to normal.
    void hoverEndsOnlyAfterASecondMove()
    {
        uctlTaskpaneButton b;
        b.resize(160, 32);
        b.setCaption(QStringLiteral("הצג"));
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b, testsupport::testWaitLimit()));
        // The cursor is sent far outside the 160 by 32 button, so a running leave timer would find
        // it gone.
        QCursor::setPos(b.mapToGlobal(QPoint(5000, 5000)));
        move(b);
        QCOMPARE(int(b.getState()), int(tbsHover));
        QVERIFY(!b.leaveTimerRunning());
        // Long enough for a timer started by mistake to show itself by ending the hover.
        QTest::qWait(250);
        QCOMPARE(int(b.getState()), int(tbsHover));   // no timer yet: stays in hover
        move(b);
        QVERIFY(b.leaveTimerRunning());
        QCursor::setPos(b.mapToGlobal(QPoint(5000, 5000)));
        WAIT_COMPARE(int(b.getState()), int(tbsNormal));
    }

    void enabledAndRedraws()
    {
        uctlTaskpaneButton b;
        b.resize(120, 30);
        b.setCaption(QStringLiteral("א"));
        // Baseline after the first caption: repeating that caption, or setting the normal state a
        // new button already has, must not draw again.
        const int draws = b.drawCount();
        b.setCaption(QStringLiteral("א"));
        b.setState(tbsNormal);
        QCOMPARE(b.drawCount(), draws);
        b.setState(tbsHover);
        // Enabling a button that is already enabled must keep its hover and not reset it to
        // normal.
        b.setEnabledState(true);
        QCOMPARE(int(b.getState()), int(tbsHover));
        b.setEnabledState(false);
        QCOMPARE(int(b.getState()), int(tbsDisabled));
        const int disabledDraws = b.drawCount();
        b.setEnabledState(false);
        QCOMPARE(b.drawCount(), disabledDraws);
    }

    void captionsAndProperties()
    {
        uctlTaskpaneButton b;
        b.resize(200, 30);
        b.readProperties({{"Caption", "הצג תרשימי יתרה"}, {"downCaption", "הסתר תרשימי יתרה"},
                          {"buttonType", "check"}});
        QCOMPARE(int(b.getState()), int(tbsDisabled));   // no "Enabled": disabled
        b.readProperties({{"Caption", "הצג תרשימי יתרה"}, {"downCaption", "הסתר תרשימי יתרה"},
                          {"buttonType", "check"}, {"Enabled", -1}});
        QCOMPARE(b.shownCaption(), QStringLiteral("הצג תרשימי יתרה"));
        b.setState(tbsChecked);
        QCOMPARE(b.shownCaption(), QStringLiteral("הסתר תרשימי יתרה"));
        // The caption falls back at once, without the state being set again: the down caption
        // needs both the checked state and the exact type.
        b.setButtonType(QStringLiteral("Check"));   // exactly "check" makes a toggle
        QCOMPARE(b.shownCaption(), QStringLiteral("הצג תרשימי יתרה"));
        const QVariantMap bag = b.writeProperties();
        // Enabled is written as -1, the same value that was read in, and a type that makes no
        // toggle is still stored as given.
        QCOMPARE(bag.value("Enabled").toInt(), -1);
        QCOMPARE(bag.value("buttonType").toString(), QStringLiteral("Check"));
    }

    // The rounded bitmap corners are cut out; the inside is the button; the region code removes
    // runs that reach the right edge.
    void shapeFollowsTheBitmap()
    {
        uctlTaskpaneButton b;
        b.resize(150, 40);
        b.setCaption(QStringLiteral("הדפס"));
        QVERIFY(!b.drawing().isNull());
        const QRegion shape = b.CreateRgnFromSelf(uctlTaskpaneButton::kBackColor);
        QVERIFY(!shape.contains(QPoint(0, 0)));
        QVERIFY(!shape.contains(QPoint(149, 39)));
        QVERIFY(shape.contains(QPoint(75, 20)));

        // In row 0 the background run at x 2 and 3 reaches the right edge, so 0 and 1 remain. In
        // row 1 only x 0 is background, so the row remains up to its last pixel, x 3.
        QImage img(4, 2, QImage::Format_RGB32);
        img.fill(Qt::blue);
        img.setPixel(2, 0, uctlTaskpaneButton::kBackColor);
        img.setPixel(3, 0, uctlTaskpaneButton::kBackColor);
        img.setPixel(0, 1, uctlTaskpaneButton::kBackColor);
        const QRegion r = uctlTaskpaneButton::CreateRgnFromBitmap(img, uctlTaskpaneButton::kBackColor);
        QVERIFY(r.contains(QPoint(1, 0)));
        QVERIFY(!r.contains(QPoint(2, 0)) && !r.contains(QPoint(3, 0)) && !r.contains(QPoint(0, 1)));
        QVERIFY(r.contains(QPoint(3, 1)));
    }
};

// QTEST_MAIN creates the application object that widgets need before any button is built.
QTEST_MAIN(tst_TaskpaneButton)
#include "tst_taskpanebutton.moc"
