// The recurring-transactions dialog on a loaded window: a fresh showing and the refusals of OK.
#include "forecast/frmConstantTransactions.h"
#include "model/Formats.h"
#include "shell/frmMain.h"
#include "support/DrawnTexts.h"
#include "support/LoadedWindow.h"
#include "support/Render.h"
#include "support/ScriptedResponder.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace forecast;

namespace {
struct Dialog {
    std::unique_ptr<testsupport::LoadedWindow> lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    frmConstantTransactions dlg{*lw->window()};

    Dialog()
    {
        dlg.setWindowModality(Qt::ApplicationModal);   // as the menu shows it
        dlg.show();
        dlg.activateWindow();
    }
    QLineEdit* edit(const char* name) { return dlg.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // The agorot of the income lines written with that detail, in date order.
    QList<qint64> incomesWritten(const QString& detail)
    {
        QList<qint64> written;
        for (const auto& r : lw->other().query(
                 QStringLiteral("SELECT agorot(\"in\") AS i FROM dunmar WHERE detail = ? ORDER BY date"), {detail}))
            written << r.integer(QStringLiteral("i"));
        return written;
    }
    // Types into a field and leaves it for the next one.
    void fill(const char* name, const QString& text)
    {
        QLineEdit* e = edit(name);
        e->setFocus();
        e->selectAll();
        e->insert(text);
        dlg.findChild<QLineEdit*>(QStringLiteral("txtConfirm"))->setFocus();
        if (e->objectName() == QStringLiteral("txtConfirm"))
            edit("txtDetails")->setFocus();
        QCoreApplication::processEvents();
    }
};

// The field's text as the user reads it: without the direction marks that only order its drawing.
QString readText(const QLineEdit* e)
{
    QString t = e->text();
    t.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return t;
}

// The glyphs drawn inside a field, left to right, each by the number of pixel rows its ink
// covers: a minus covers a row or two, a digit the height of the figures.
QList<int> drawnGlyphHeights(QLineEdit* e)
{
    const QImage image = e->grab().toImage();
    const QRect inside = image.rect().adjusted(4, 4, -4, -4);   // within the frame
    QList<int> heights;
    int top = image.height();
    int bottom = -1;
    for (int x = inside.left(); x <= inside.right() + 1; ++x) {
        bool ink = false;
        for (int y = inside.top(); x <= inside.right() && y <= inside.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                ink = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (!ink && bottom >= 0) {
            heights << bottom - top + 1;
            top = image.height();
            bottom = -1;
        }
    }
    return heights;
}

// Whether the field draws its figure with a minus on the left, as the grid draws a negative
// figure ("0.0001-" drawn "-0.0001"): its leftmost glyph flat, its rightmost a digit.
bool minusDrawnOnTheLeft(QLineEdit* e)
{
    const QList<int> heights = drawnGlyphHeights(e);
    if (heights.size() < 2)
        return false;
    const int tallest = *std::max_element(heights.cbegin(), heights.cend());
    return heights.first() * 3 < tallest && heights.last() * 3 >= tallest * 2;
}
// The widest stretch of blank columns inside the field's frame, between its first and its last
// inked column, and how far from the frame's edges the ink begins and ends.
struct Ink {
    int widestGap = 0;
    int fromLeft = 0;
    int fromRight = 0;
};
Ink inkAcross(QLineEdit* e)
{
    const QImage image = e->grab().toImage();
    const QRect inside = image.rect().adjusted(3, 3, -3, -3);
    QList<bool> inked;
    for (int x = inside.left(); x <= inside.right(); ++x) {
        bool ink = false;
        for (int y = inside.top(); y <= inside.bottom() && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        inked << ink;
    }
    Ink result;
    result.fromLeft = int(inked.indexOf(true));
    result.fromRight = int(inked.size() - 1 - inked.lastIndexOf(true));
    int gap = 0;
    for (qsizetype i = result.fromLeft; i >= 0 && i < inked.size() - result.fromRight; ++i) {
        gap = inked[i] ? 0 : gap + 1;
        result.widestGap = std::max(result.widestGap, gap);
    }
    return result;
}
} // namespace

class tst_constanttransactions : public QObject {
    Q_OBJECT
private slots:
    void freshShowing()
    {
        Dialog d;
        QCOMPARE(d.edit("txtJump")->text(), QStringLiteral("חודש"));
        QCOMPARE(d.edit("txtColor")->text(), QString());
        QVERIFY(d.dlg.findChild<QCheckBox*>(QStringLiteral("chkSaveInDB"))->isChecked());
        QVERIFY(!d.dlg.findChild<QCheckBox*>(QStringLiteral("chkTzefiLine"))->isChecked());
        QVERIFY(!d.dlg.findChild<QCheckBox*>(QStringLiteral("chkEndOfMonth"))->isChecked());
    }

    void okRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("message");
        QTest::newRow("both amounts 0") << "" << "" << "" << "יש למלא סכום בהכנסה או בהוצאה";
        QTest::newRow("expense kind, no amounts") << "-3" << "" << "" << "סיווג שלילי אינו יכול להשתייך להכנסה";
        // Checking the income again at OK must not turn the kind set by hand into an income kind.
        QTest::newRow("expense kind typed after an income") << "-3" << "12" << "" << "סיווג שלילי אינו יכול להשתייך להכנסה";
    }
    void okRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, in);
        QFETCH(QString, out);
        testsupport::ScriptedResponder responder;
        Dialog d;
        QVERIFY(QTest::qWaitForWindowActive(&d.dlg, testsupport::testWaitLimit()));
        const qint64 before = d.lw->other().scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong();
        d.fill("txtFromDate", QStringLiteral("2026-01-01"));
        d.fill("txtToDate", QStringLiteral("2026-03-31"));
        d.fill("txtIn", in);
        d.fill("txtOut", out);
        d.fill("txtKind", kind);   // after the amounts, which would set its sign
        responder.clear();
        d.dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QTEST(responder.texts().value(0), "message");
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY(d.dlg.isVisible());
        QCOMPARE(d.lw->other().scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong(), before);
    }

    // An amount or percent field shows, once left, the number the series grows from: every digit
    // typed, grouped, the minus after it and drawn on its left as the grid draws it, none on a
    // zero; the same text edited back keeps the number. OK then writes the series from it: an
    // amount below an agora is an amount (0.004 growing by 1000 % gives 0.00, 0.04, 0.48).
    void fieldsShowTheNumberTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<qint64>>("ins");   // the income lines of January to March, in agorot
        QTest::newRow("percent 0.125") << "txtChangeInPercents" << "0.125" << "0.125"
                                       << QList<qint64>{100000, 100125, 100250};   // 1,000 growing
        QTest::newRow("percent -0.0001") << "txtChangeInPercents" << "-0.0001" << "0.0001-"
                                         << QList<qint64>{100000, 100000, 100000};
        QTest::newRow("percent -99.999999") << "txtChangeInPercents" << "-99.999999" << "99.999999-"
                                            << QList<qint64>{100000, 0, 0};
        QTest::newRow("percent -0.000") << "txtChangeInPercents" << "-0.000" << "0.00"
                                        << QList<qint64>{100000, 100000, 100000};
        QTest::newRow("amount 0.004 at +1000 %") << "txtIn" << "0.004" << "0.004" << QList<qint64>{0, 4, 48};
        QTest::newRow("amount -1234.5") << "txtIn" << "-1234.5" << "1,234.50-"
                                        << QList<qint64>{-123450, -1357950, -14937450};
        // longer than its field: the minus and the first digits are what it shows
        QTest::newRow("amount -1.(37 zeros)1") << "txtIn" << "-1.00000000000000000000000000000000000001"
                                               << "1.00000000000000000000000000000000000001-"
                                               << QList<qint64>{-100, -1100, -12100};
        QTest::newRow("amount 1000000.004") << "txtIn" << "1000000.004" << "1,000,000.004"
                                            << QList<qint64>{100000000, 1100000004, 12100000048};
        // a sign at either end, a plus as well as a minus
        QTest::newRow("amount +5") << "txtIn" << "+5" << "5.00" << QList<qint64>{500, 5500, 60500};
        QTest::newRow("amount 0.004+") << "txtIn" << "0.004+" << "0.004" << QList<qint64>{0, 4, 48};
        QTest::newRow("percent +10") << "txtChangeInPercents" << "+10" << "10.00"
                                     << QList<qint64>{100000, 110000, 121000};
    }
    void fieldsShowTheNumberTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QList<qint64>, ins);
        testsupport::ScriptedResponder responder;
        Dialog d;
        QVERIFY(QTest::qWaitForWindowActive(&d.dlg, testsupport::testWaitLimit()));
        d.fill("txtFromDate", QStringLiteral("2026-01-01"));
        d.fill("txtToDate", QStringLiteral("2026-03-31"));
        d.fill("txtDetails", QStringLiteral("shown"));
        const bool percent = field == QStringLiteral("txtChangeInPercents");
        d.fill("txtIn", percent ? QStringLiteral("1000") : typed);
        d.fill("txtChangeInPercents", percent ? typed : QStringLiteral("1000"));
        QLineEdit* e = d.edit(qPrintable(field));
        QCOMPARE(readText(e), shown);
        const bool negative = shown.endsWith(QLatin1Char('-'));
        QCOMPARE(minusDrawnOnTheLeft(e), negative);
        // an edit that gives the same text back keeps the number, and its drawing
        e->setFocus();
        QVERIFY(QTest::qWaitFor([e] { return e->hasSelectedText(); }, testsupport::testWaitLimit()));
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, shown.right(1));
        d.edit("txtConfirm")->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(readText(e), shown);
        QCOMPARE(minusDrawnOnTheLeft(e), negative);
        responder.clear();
        d.dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(d.incomesWritten(QStringLiteral("shown")), ins);
    }

    // The calculator on the income field starts from every digit of the number the field holds,
    // and its result is written as a number typed: every digit of it, the minus after it; the
    // series grows from that number (at +1000 % a step, 0.333333333333333 gives 0.33, 3.67,
    // 40.33, where 0.33 would give 0.33, 3.63, 39.93). A cancelled calculator changes nothing.
    void calculatorResultKeepsEveryDigit_data()
    {
        QTest::addColumn<QString>("typed");                  // the field's number before
        QTest::addColumn<double>("start");                   // what the calculator starts from
        QTest::addColumn<std::optional<double>>("result");   // nothing: cancelled
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<qint64>>("ins");   // the income lines of January to March, in agorot
        QTest::newRow("a third") << "" << 0.0 << std::optional<double>(0.333333333333333) << "0.333333333333333"
                                 << QList<qint64>{33, 367, 4033};
        QTest::newRow("from an amount below an agora") << "0.004" << 0.004 << std::optional<double>(0.012)
                                                       << "0.012" << QList<qint64>{1, 13, 145};
        QTest::newRow("negative") << "12" << 12.0 << std::optional<double>(-1234.5678) << "1,234.5678-"
                                  << QList<qint64>{-123457, -1358025, -14938270};
        QTest::newRow("whole") << "" << 0.0 << std::optional<double>(1000) << "1,000.00"
                               << QList<qint64>{100000, 1100000, 12100000};
        QTest::newRow("cancelled") << "0.004" << 0.004 << std::optional<double>() << "0.004"
                                   << QList<qint64>{0, 4, 48};
    }
    void calculatorResultKeepsEveryDigit()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, result);
        QFETCH(QString, shown);
        QFETCH(QList<qint64>, ins);
        testsupport::ScriptedResponder responder;
        Dialog d;
        QVERIFY(QTest::qWaitForWindowActive(&d.dlg, testsupport::testWaitLimit()));
        std::optional<double> started;
        d.dlg.calculatorProc = [&](double start) {
            started = start;
            return result;
        };
        d.fill("txtFromDate", QStringLiteral("2026-01-01"));
        d.fill("txtToDate", QStringLiteral("2026-03-31"));
        d.fill("txtDetails", QStringLiteral("calculated"));
        d.fill("txtChangeInPercents", QStringLiteral("1000"));
        if (!typed.isEmpty())
            d.fill("txtIn", typed);
        QLineEdit* e = d.edit("txtIn");
        e->setFocus();
        QTest::mouseDClick(e, Qt::LeftButton);
        QVERIFY(started.has_value());
        QTEST(*started, "start");
        d.edit("txtConfirm")->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(readText(e), shown);
        QCOMPARE(minusDrawnOnTheLeft(e), shown.endsWith(QLatin1Char('-')));
        responder.clear();
        d.dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(d.incomesWritten(QStringLiteral("calculated")), ins);
    }

    // The lines are written and the grid read again under the busy cursor; a write that fails
    // says so with the ordinary pointer, keeps the dialog and leaves no busy cursor behind.
    // A detail longer than its field, Hebrew with a number at its end, typed: the field shows the
    // text around the cursor whole, while it is typed and once it is left: the number and the
    // words before it drawn in the field, and the field filled with letters from edge to edge with
    // no more blank between them than a space or two.
    void longDetailShownAroundTheCursor_data()
    {
        QTest::addColumn<bool>("left");
        QTest::newRow("while typed") << false;
        QTest::newRow("once left") << true;
    }
    void longDetailShownAroundTheCursor()
    {
        QFETCH(bool, left);
        Dialog d;
        QVERIFY(QTest::qWaitForWindowActive(&d.dlg, testsupport::testWaitLimit()));
        QLineEdit* e = d.edit("txtDetails");
        e->setFocus();
        QCoreApplication::processEvents();
        const QString typed = QStringLiteral("שכירות חניה ומחסן, רחוב הרצל 12");
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QCOMPARE(e->text(), typed);
        QVERIFY2(e->fontMetrics().horizontalAdvance(typed) > e->contentsRect().width(), "the text is longer than the field");
        if (left) {
            QTest::keyClick(e, Qt::Key_Return);
            QVERIFY(!e->hasFocus());
        }
        QCoreApplication::processEvents();
        testsupport::saveWindowPng(e, testsupport::rendersDir() + QStringLiteral("/recurring-long-detail-%1.png")
                                          .arg(left ? QStringLiteral("left") : QStringLiteral("typed")));
        // The number, where the cursor stands, drawn whole inside the field, at its left.
        const QRect inside = e->contentsRect();
        qreal numberAt = -1;
        for (const auto& [x, text] : testsupport::drawnRuns(e))
            if (text.trimmed() == QLatin1String("12"))
                numberAt = x;
        QVERIFY2(numberAt >= inside.left()
                     && numberAt + e->fontMetrics().horizontalAdvance(QStringLiteral("12")) <= inside.center().x(),
                 qPrintable(testsupport::describe(testsupport::drawnRuns(e))));
        const Ink ink = inkAcross(e);
        const int space = e->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        QVERIFY2(ink.fromLeft >= 0 && ink.fromLeft <= 2 * space && ink.fromRight <= 2 * space
                     && ink.widestGap <= 2 * space,
                 qPrintable(QStringLiteral("ink from %1 px after the left edge to %2 px before the right one, %3 px blank "
                                           "between (a space is %4)")
                                .arg(ink.fromLeft).arg(ink.fromRight).arg(ink.widestGap).arg(space)));
    }

    void writeAndReloadShowItIsBusy_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("written") << false;
        QTest::newRow("the write fails") << true;
    }
    void writeAndReloadShowItIsBusy()
    {
        QFETCH(bool, fails);
        testsupport::ScriptedResponder responder;
        Dialog d;
        QVERIFY(QTest::qWaitForWindowActive(&d.dlg, testsupport::testWaitLimit()));
        std::optional<Qt::CursorShape> whileReloading;
        d.dlg.cmdRefreshProc = [&] {
            const QCursor* c = QGuiApplication::overrideCursor();
            whileReloading = c ? c->shape() : Qt::ArrowCursor;
        };
        d.fill("txtFromDate", QStringLiteral("2026-01-01"));
        d.fill("txtToDate", QStringLiteral("2026-03-31"));
        d.fill("txtIn", QStringLiteral("1000"));
        d.fill("txtKind", QStringLiteral("1"));
        if (fails)
            d.lw->other().execute(QStringLiteral("DROP TABLE ConstantLines"));
        responder.clear();
        d.dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QVERIFY(!QGuiApplication::overrideCursor());
        if (fails) {
            QVERIFY(!whileReloading);
            QVERIFY(responder.sawText(QStringLiteral("התנועות הקבועות לא נוספו")));
            QCOMPARE(responder.pointers(), QList<Qt::CursorShape>(responder.shown().size(), Qt::ArrowCursor));
            QVERIFY(d.dlg.isVisible() && d.dlg.isEnabled());
        } else {
            QVERIFY(whileReloading == Qt::WaitCursor);
            QCOMPARE(responder.texts(), QStringList());
            QVERIFY(!d.dlg.isVisible());
        }
    }
};

QTEST_MAIN(tst_constanttransactions)
#include "tst_constanttransactions.moc"
