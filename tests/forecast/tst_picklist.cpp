// The forecast pick list in a real browser: the list is placed from its table, a row click
// comes back through the page bridge and enables OK, values that are not a row are ignored,
// the arrow hides and shows the list, and no page file is written.
#include "forecast/TzefiCandidates.h"
#include "forecast/frmSubtractFromTzefi.h"
#include "model/MainPublicState.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>
#include <QVariantList>
#include <QVector>

using namespace forecast;

namespace {

QVector<TzefiCandidate> candidates(int n)
{
    QVector<TzefiCandidate> cs;
    for (int i = 0; i < n; ++i) {
        TzefiCandidate c;
        c.id = QString::number(i + 1);
        c.kind = QStringLiteral("-3");
        c.date = QDate(2024, 4, 1).addDays(i % 200);
        c.detail = QStringLiteral("ספק <%1>").arg(i);
        c.out = 1000 + i + 0.5;
        cs << c;
    }
    return cs;
}

QVariant runInPage(QWebEngineView* view, const QString& js)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(js, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!testsupport::waitUntil([&] { return done; }))
        return QVariant();
    return result;
}

int px(int twips)
{
    return (twips + 7) / 15;
}

} // namespace

class tst_picklist : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // the temp folder of this run, to see that no page file lands there
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    }

    void placedChosenAndConfirmed_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("three rows") << 3;
        QTest::newRow("1,500 rows") << 1500;
    }
    void placedChosenAndConfirmed()
    {
        QFETCH(int, rows);
        MainPublicState state;
        state.rwIndex = -1;
        const auto cs = candidates(rows);
        frmSubtractFromTzefi dlg(state, pickListText(cs, false, QStringLiteral("DejaVu Sans")),
                                 cs.size(), nullptr);
        dlg.show();
        QWebEngineView* wb = dlg.browser();
        auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QVERIFY(!ok->isEnabled());
        WAIT_VERIFY(wb->isVisible());

        // placed from the table: the right edge 30 twips right of the field's, 15 under it
        const QVariantList size = runInPage(wb, QStringLiteral(
            "[document.getElementById('t1').clientHeight, document.getElementById('t1').clientWidth,"
            " document.getElementById('d1').scrollHeight, document.body.style.direction,"
            " document.getElementById('t1').rows.length]")).toList();
        QCOMPARE(size.size(), 5);
        QCOMPARE(size[3].toString(), QStringLiteral("rtl"));
        QCOMPARE(size[4].toInt(), rows);
        const PickListPlace p = pickListPlace(size[0].toInt(), size[1].toInt(), size[2].toInt());
        QCOMPARE(wb->geometry(), QRect(px(p.left), px(p.top), px(p.width), px(p.height)));
        if (rows == 3) {
            QCOMPARE(p.height, size[0].toInt() * 15 + 60);
            QCOMPARE(p.width, size[1].toInt() * 15);
        } else {
            QCOMPARE(p.height, 1440);
            QCOMPARE(p.width, (size[1].toInt() + 19) * 15);
        }
        // the exact amounts, escaped texts
        const QString html = runInPage(wb, QStringLiteral("document.body.innerHTML")).toString();
        QVERIFY(html.contains(QStringLiteral("1,000.50")));
        QVERIFY(html.contains(QStringLiteral("ספק &lt;0&gt;")));

        // values that are not a row of the list are ignored
        for (const QString& bad : {QStringLiteral("-1"), QString::number(rows), QStringLiteral("x"),
                                   QStringLiteral("1e9"), QString()})
            dlg.cellEventHandler(bad);
        QVERIFY(!ok->isEnabled());

        // a row click in the page reaches the window
        const int pick = rows - 1;
        runInPage(wb, QStringLiteral("document.getElementById('t1').rows[%1].click()").arg(pick));
        WAIT_VERIFY(ok->isEnabled());
        QCOMPARE(dlg.chosenRow(), qsizetype(pick));
        QCOMPARE(state.rwIndex, -1);

        // the arrow hides the list and shows it again; the choice stays
        auto* arrow = dlg.findChild<QToolButton*>(QStringLiteral("imgArrow"));
        arrow->click();
        QVERIFY(!wb->isVisible());
        arrow->click();
        QVERIFY(wb->isVisible());
        QCOMPARE(dlg.chosenRow(), qsizetype(pick));

        ok->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(state.rwIndex, pick);
        QCOMPARE(QDir(m_temp.path()).entryList({QStringLiteral("*.htm*")}, QDir::Files), QStringList{});
    }

    void cancelLeavesNoChoice_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void cancelLeavesNoChoice()
    {
        QFETCH(bool, closeBox);
        MainPublicState state;
        state.rwIndex = -1;
        const auto cs = candidates(2);
        frmSubtractFromTzefi dlg(state, pickListText(cs, false, QStringLiteral("DejaVu Sans")), 2, nullptr);
        dlg.show();
        WAIT_VERIFY(dlg.browser()->isVisible());
        runInPage(dlg.browser(), QStringLiteral("document.getElementById('t1').rows[1].click()"));
        auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        WAIT_VERIFY(ok->isEnabled());
        if (closeBox)
            dlg.close();
        else
            dlg.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(state.rwIndex, -1);
    }

private:
    QTemporaryDir m_temp;
};

QTEST_MAIN(tst_picklist)
#include "tst_picklist.moc"
