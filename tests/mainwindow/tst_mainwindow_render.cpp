// The real main window with the sample business file, started the way the program starts it
// (the repair run's open dialog in mode 2, a second copy's command line in mode 4), laid out at
// common window sizes and rendered to <build>/renders/mode<N>-<W>x<H>.png. After each layout no
// two visible controls overlap (except those placed over another on purpose, listed below),
// every visible control lies inside its parent, and the grids and labels read right to left.
#include "model/GridSetup.h"
#include "mainwindow/MainLayout.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "app/MainWindowServices.h"
#include "shell/frmMain.h"
#include "mainwindow/FormResize.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Pairs of controls that stand one over another on purpose: the red reset-line marker over the
// grid it marks.
const QList<QPair<QString, QString>> intendedOverlaps = {
    {QStringLiteral("frameLine"), QStringLiteral("msfgMain")},
    {QStringLiteral("frameBankLine"), QStringLiteral("msfgBank")},
};

// Problems of one laid-out window, as readable lines (empty when none).
QStringList layoutProblems(frmMain& w)
{
    QStringList problems;
    for (QWidget* parent : {w.centralWidget(), static_cast<QWidget*>(w.frameButtons)})
        problems << testsupport::placementProblems(parent, intendedOverlaps);
    // Right to left: the grids and every visible label.
    QList<QWidget*> texts{w.msfgMain, w.msfgBank};
    for (QLabel* l : w.findChildren<QLabel*>())
        texts << l;
    for (QWidget* t : texts) {
        if (t->isVisibleTo(&w) && t->layoutDirection() != Qt::RightToLeft)
            problems << t->objectName() + QStringLiteral(" is not right to left");
    }
    return problems;
}

struct Shot {
    QString png;
    QStringList problems;
    bool stripVisible = false;
    int gridRows = 0;
    int gridBottom = 0;        // msfgMain's bottom edge within the window's client area
    int clientHeight = 0;
};

// The size a window had when it was first shown.
struct FirstShownSize : QObject {
    std::optional<QSize> size;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !size)
            size = static_cast<QWidget*>(watched)->size();
        return false;
    }
};

// The columns of msfgMain from the kind column on that a user cannot read: narrower than the
// narrowest the layout gives (the kind column's 500 twips) or beyond the grid's visible width;
// and columns that do not fill the grid (the detail column takes the rest).
QStringList columnProblems(frmMain& w)
{
    QStringList problems;
    const platform::FlexGrid* m = w.msfgMain;
    const mainwindow::FormResize* layout = mainwindow::FormResize::of(w);
    const int rest = m->width() * 15 - 80 - (layout && layout->vertScrollBarIsVisible ? 270 : 0);
    int sum = 0;
    for (int c = 0; c < m->cols(); ++c)
        sum += m->colWidth(c);
    if (sum != rest)
        problems << QStringLiteral("the columns take %1 twips of the grid's %2").arg(sum).arg(rest);
    const int visible = m->viewport()->width() * 15;
    int edge = 0;
    for (int c = 0; c < m->cols(); ++c) {
        edge += m->colWidth(c);
        if (c < model::colKind)
            continue;
        if (m->colWidth(c) < 500)
            problems << QStringLiteral("column %1 is %2 twips wide").arg(c).arg(m->colWidth(c));
        if (edge > visible + 15)
            problems << QStringLiteral("column %1 ends at %2 twips, past the grid's %3")
                            .arg(c).arg(edge).arg(visible);
    }
    // Dates and amounts are shown whole, in bold too (the reset line, painted lines).
    for (int c : {model::colDate, model::colIn, model::colOut, model::colBalance}) {
        if (c >= m->cols() || m->colWidth(c) <= 15)
            continue;
        for (int r = 1; r < m->rows(); ++r) {
            const QString t = m->textMatrix(r, c);
            QFont f = m->font();
            f.setBold(m->cellFontBold(r, c));
            const int needed = QFontMetrics(f).horizontalAdvance(t) + 4;
            if (needed > m->colWidth(c) / 15) {
                problems << QStringLiteral("\"%1\" in row %2 needs %3 pixels, column %4 has %5")
                                .arg(t).arg(r).arg(needed).arg(c).arg(m->colWidth(c) / 15);
                break;
            }
        }
    }
    return problems;
}

// Waits until the column-width timer has run twice (a balance it made would show by then),
// renders the window as it stands and lists its problems.
Shot renderAfterColumnTicks(frmMain& w, int mode, const QSize& size)
{
    Shot s;
    auto* widths = w.findChild<QTimer*>(QStringLiteral("timerColWidth"));
    if (!widths) {
        s.problems << QStringLiteral("no timerColWidth");
        return s;
    }
    QSignalSpy ticks(widths, &QTimer::timeout);
    if (!testsupport::waitUntil([&] { return ticks.count() >= 2; }))
        s.problems << QStringLiteral("timerColWidth did not run");
    s.png = testsupport::rendersDir()
            + QStringLiteral("/mode%1-%2x%3.png").arg(mode).arg(size.width()).arg(size.height());
    if (!testsupport::saveWindowPng(&w, s.png))
        s.problems << QStringLiteral("no PNG written: ") + s.png;
    s.problems << layoutProblems(w) << columnProblems(w);
    s.stripVisible = w.frameButtons->isVisibleTo(&w);
    s.gridRows = w.msfgMain->rows();
    s.gridBottom = w.msfgMain->geometry().bottom();
    s.clientHeight = w.centralWidget()->height();
    return s;
}

} // namespace

class tst_mainwindow_render : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);   // as the program sets it
    }

    void repairRunInModeTwo_data();
    void repairRunInModeTwo();
    void secondCopyInModeFour_data();
    void secondCopyInModeFour();
};

void tst_mainwindow_render::repairRunInModeTwo_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

// Mode 2 while the repair run reports its success: the file (its two damaged lines already
// mended, as the second copy leaves them) loaded through the open dialog and openDB, in a window
// of the given size started and shown by the program's own start-up, with no layout asked for.
void tst_mainwindow_render::repairRunInModeTwo()
{
    QFETCH(QSize, size);
    testsupport::TestEnv env;
    const QString file =
        testsupport::buildCfxFromSql(env.data, testsupport::mendedSampleSql(), QStringLiteral("sample.cfx"));
    testsupport::makeParamsDb(env.sys, {{QStringLiteral("directory"), env.data}});

    frmMain w;
    app::installMainWindowServices(w);
    std::optional<int> endCode;
    w.endProcess = [&endCode](int c) { endCode = c; };
    std::optional<Shot> shot;
    QStringList shown;
    platform::setResponder([&](const platform::MsgRequest& r) {
        shown << r.text;
        if (r.text == QStringLiteral("תיקון הקובץ הסתיים בהצלחה") && !shot)
            shot = renderAfterColumnTicks(w, 2, size);
        return platform::MsgAnswer{platform::MsgResult::OK, {}};
    });
    testsupport::OpenDialogDriver driver(file);
    w.resize(size);
    w.Form_Load({});
    app::showAfterFormLoad(w);
    WAIT_VERIFY(endCode.has_value());
    platform::setResponder({});

    QVERIFY2(shot.has_value(), qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY2(shot->problems.isEmpty(), qPrintable(shot->problems.join(QLatin1Char('\n'))));
    QVERIFY(shot->stripVisible);
    QVERIFY(shot->gridRows > 30);
    qInfo("rendered %s", qPrintable(shot->png));
}

void tst_mainwindow_render::secondCopyInModeFour_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

// Mode 4: the repair run's second copy, started with its command line on the sample file,
// showing the two lines without a date or an amount above its OK row. It is not shown before
// Timer4 has sized and centred it; then the user makes it the given size.
void tst_mainwindow_render::secondCopyInModeFour()
{
    QFETCH(QSize, size);
    testsupport::TestEnv env;
    const QString file = testsupport::buildCfxFromSql(env.data, testsupport::sampleSql(), QStringLiteral("sample.cfx"));
    frmMain w;
    app::installMainWindowServices(w);
    std::optional<int> endCode;
    w.endProcess = [&endCode](int c) { endCode = c; };
    testsupport::ScriptedResponder answers;
    // The first copy's mailbox: a second copy lives only while the process that keeps it does.
    std::unique_ptr<platform::Mailbox> firstCopy(platform::Mailbox::create());
    QVERIFY(firstCopy);
    w.Form_Load({QStringLiteral("new3 ") + firstCopy->handleText() + QStringLiteral(" 00000000 00000000 ")
                 + file});
    QCOMPARE(w.state.progMode, 4);
    QVERIFY(!endCode.has_value());
    FirstShownSize firstShown;
    w.installEventFilter(&firstShown);
    app::showAfterFormLoad(w);
    QVERIFY(!w.isVisible());
    WAIT_VERIFY(!w.Timer3->isActive() && !w.Timer4->isActive());
    QVERIFY(w.isVisible());
    QVERIFY(firstShown.size.has_value());
    QCOMPARE(*firstShown.size, w.size());   // shown as Timer4 placed it
    QCOMPARE(w.height(), 225);
    QCOMPARE(w.grid.nLines, 2);

    w.resize(size);
    const Shot shot = renderAfterColumnTicks(w, 4, size);
    QVERIFY2(shot.problems.isEmpty(), qPrintable(shot.problems.join(QLatin1Char('\n'))));
    QVERIFY(!shot.stripVisible);
    QVERIFY(w.lblNewLines->isVisibleTo(&w));
    for (QWidget* b : {static_cast<QWidget*>(w.cmdOK), static_cast<QWidget*>(w.cmdCancel),
                       static_cast<QWidget*>(w.cmdDelAll)}) {
        QVERIFY2(b->isVisibleTo(&w), qPrintable(b->objectName()));
        QVERIFY(b->geometry().top() > shot.gridBottom);   // the OK row under the grid
    }
    // cmdCancel ends at the middle of the grid; cmdOK and cmdDelAll follow to its right.
    const QRect grid = w.msfgMain->geometry();
    QVERIFY(qAbs(w.cmdCancel->geometry().right() + 1 - (grid.x() + grid.width() / 2)) <= 1);
    QVERIFY(w.cmdOK->x() > w.cmdCancel->geometry().right());
    QVERIFY(w.cmdDelAll->x() > w.cmdOK->geometry().right());
    QVERIFY(answers.shown().isEmpty());
    qInfo("rendered %s", qPrintable(shot.png));
}

QTEST_MAIN(tst_mainwindow_render)
#include "tst_mainwindow_render.moc"
