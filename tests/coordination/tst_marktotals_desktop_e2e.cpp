// The marked rows' totals and counts of the coordination screen as a user sees them on a plain X11
// desktop: the real program on a virtual X server with openbox, rows marked in both grids, the
// screen taken from outside. Each total and count stands whole inside its band, apart from the
// others, and the floating find-matches button covers none of them: of ordinary figures, of rows
// of the largest amount the program keeps (10^12 shekels) and of thirty such rows. A total below
// zero reads as the grid draws figures, its minus on the left.
#include "support/CoordRun.h"
#include "support/PlainDesktop.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTest>

namespace {

// Bank rows after the reset line up to the target date, and lines after it, with amounts of many
// digits: totals as wide as a coordination's get.
const QString kBankRows = QStringLiteral(
    "\nINSERT INTO leumiOsh VALUES "
    "('12-345', '2024-03-06', 0, 8, '4321', 'ספק', 0, 9876543.21, 0),"
    "('12-345', '2024-03-07', 0, 9, '4322', 'לקוח', 8765432.1, 0, 0);\n");
const QString kLines = QStringLiteral(
    "\nINSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) VALUES "
    "('-3', '2024-03-06', '4321', 'ספק גדול', 0, 9876543.21, 2, ' ', 'ללא צבע', 0, 0),"
    "('+1', '2024-03-07', '4322', 'לקוח גדול', 8765432.1, 0, 3, ' ', 'ללא צבע', 0, 0);\n");

const QStringList kLineDetails{QStringLiteral("ספק גדול"), QStringLiteral("לקוח גדול"),
                               QStringLiteral("ספק ציוד"), QStringLiteral("מכירה ללקוח ב")};
const QStringList kBankDetails{QStringLiteral("ספק"), QStringLiteral("לקוח"), QStringLiteral("עמלה")};
// A line whose income is below zero: its total is a negative figure.
const QString kNegativeLine = QStringLiteral(
    "\nINSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) VALUES "
    "('+1', '2024-03-07', '4323', 'החזר', -98, 0, 3, ' ', 'ללא צבע', 0, 0);\n");

// Each band with its totals and count.
struct Band {
    QString band;
    QStringList texts;
};
const QList<Band> kBands{
    {QStringLiteral("lblFileName"),
     {QStringLiteral("lblMainTotalIn"), QStringLiteral("lblMainTotalOut"), QStringLiteral("lblMainLinesSelected")}},
    {QStringLiteral("lblBankInfo"),
     {QStringLiteral("lblBankTotalIn"), QStringLiteral("lblBankTotalOut"), QStringLiteral("lblBankLinesSelected")}}};

const QRgb kBannerRed = qRgb(204, 0, 0);

using Rects = QMap<QString, QRect>;

// A rectangle of the window as it stands on the screen.
QRect onScreen(const Rects& geometry, const QRect& r)
{
    return r.translated(geometry.value(QStringLiteral("global")).topLeft()
                        - geometry.value(QStringLiteral("widget")).topLeft());
}

// A pixel of a text's ink on a band: far from the band's colour in lightness, whether the text is
// dark on a pale band or light on a dark one.
bool isInk(QRgb p, QRgb band)
{
    return p != band && std::abs(qGray(p) - qGray(band)) > 60;
}

// Whether the first glyph from the left of the text drawn in that rectangle is a minus: the
// leftmost run of columns with ink is no more than a stroke high.
bool minusOnTheLeft(const QImage& picture, const QRect& text, QRgb band)
{
    int top = -1, bottom = -1;
    bool inGlyph = false;
    for (int x = text.left(); x <= text.right(); ++x) {
        bool ink = false;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            const QRgb p = picture.pixel(x, y) | 0xff000000;
            if (isInk(p, band)) {
                ink = true;
                top = top < 0 ? y : std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (ink)
            inGlyph = true;
        else if (inGlyph)
            break;
    }
    return inGlyph && bottom - top + 1 <= 3;
}

// What is wrong with the picture of a band around one text: its rectangle holds ink of the text
// and no pixel of the banner, and the line of pixels just around it is the band's own colour
// (nothing else drawn there, the text within its rectangle, on the band). Empty when all holds.
QString faultAround(const QImage& picture, const QRect& text, QRgb band)
{
    if (!picture.rect().contains(text.adjusted(-1, -1, 1, 1)))
        return QStringLiteral("off the screen");
    int ink = 0, banner = 0, ring = 0;
    for (int y = text.top() - 1; y <= text.bottom() + 1; ++y)
        for (int x = text.left() - 1; x <= text.right() + 1; ++x) {
            const QRgb p = picture.pixel(x, y) | 0xff000000;
            if (!text.contains(x, y)) {
                ring += p != band;
            } else {
                ink += isInk(p, band);
                banner += p == kBannerRed;
            }
        }
    if (ink == 0)
        return QStringLiteral("no text drawn");
    if (banner > 0)
        return QStringLiteral("%1 pixels of the floating button").arg(banner);
    if (ring > 0)
        return QStringLiteral("%1 pixels around it not of the band").arg(ring);
    return {};
}

} // namespace

class tst_marktotals_desktop_e2e : public QObject {
    Q_OBJECT
private slots:
    void totalsWholeAndApart_data();
    void totalsWholeAndApart();
};

void tst_marktotals_desktop_e2e::totalsWholeAndApart_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("bankSql");
    QTest::addColumn<QString>("linesSql");
    QTest::addColumn<QStringList>("lines");      // the details of the lines marked
    QTest::addColumn<QStringList>("bankRows");   // and of the bank rows
    using testsupport::largeRowDetail;
    QStringList thirtyLarge;
    for (int i = 1; i <= 30; ++i)
        thirtyLarge << largeRowDetail(testsupport::kLargeIncome, i) << largeRowDetail(testsupport::kLargeExpense, i);
    const QString largeBank = testsupport::largeBankRows(30), largeLines = testsupport::largeLines(30);
    for (const QSize& screen : testsupport::PlainDesktop::testScreens()) {
        const QByteArray size = testsupport::PlainDesktop::screenName(screen);
        QTest::newRow(size + ", one row each") << screen << kBankRows << kLines << kLineDetails.mid(0, 1)
                                               << kBankDetails.mid(0, 1);
        QTest::newRow(size + ", many rows each") << screen << kBankRows << kLines << kLineDetails << kBankDetails;
        QTest::newRow(size + ", one row of the largest each")
            << screen << largeBank << largeLines << QStringList{QStringLiteral("טריליון נכנס")}
            << QStringList{largeRowDetail(testsupport::kLargeIncome, 1)};
        QTest::newRow(size + ", thirty rows of the largest each")
            << screen << largeBank << largeLines << thirtyLarge << thirtyLarge;
        QTest::newRow(size + ", a negative total") << screen << kBankRows << kLines + kNegativeLine
                                                   << QStringList{QStringLiteral("החזר")} << kBankDetails.mid(2, 1);
    }
}

void tst_marktotals_desktop_e2e::totalsWholeAndApart()
{
    QFETCH(QSize, screen);
    QFETCH(QString, bankSql);
    QFETCH(QString, linesSql);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, bankRows);
    START_PLAIN_DESKTOP(desktop, screen);

    testsupport::CoordRun run(bankSql, linesSql);
    run.display = desktop.display();
    QStringList actions = testsupport::openCoordinationScreen();
    for (const QString& line : lines)
        actions << QStringLiteral("mark msfgMain ") + line;
    for (const QString& row : bankRows)
        actions << QStringLiteral("mark msfgBank ") + row;
    QStringList names{QStringLiteral("cmdGo"), QStringLiteral("frmButton")};
    for (const Band& b : kBands)
        names << b.band << b.texts;
    for (const QString& name : names)
        actions << QStringLiteral("geometry %1 %2").arg(name, run.path(name + QStringLiteral(".txt")));
    actions << QStringLiteral("text lblMainTotalIn ") + run.path(QStringLiteral("total.txt"))
            << QStringLiteral("text lblFileName ") + run.path(QStringLiteral("marked.txt"))
            << QStringLiteral("waitfile ") + run.path(QStringLiteral("seen.txt"));
    run.start(actions);
    QVERIFY(run.waitForFile(QStringLiteral("marked.txt")));

    QMap<QString, Rects> at;
    for (const QString& name : names)
        at[name] = testsupport::ProgramRun::rectLines(run.read(name + QStringLiteral(".txt")));
    const auto show = &testsupport::ProgramRun::rectText;
    const auto widget = [&at](const QString& name) { return at[name].value(QStringLiteral("widget")); };
    const auto text = [&at](const QString& name) { return at[name].value(QStringLiteral("text")); };
    // The floating button, its see-through rest too, in the window.
    const QRect button = widget(QStringLiteral("frmButton")) | widget(QStringLiteral("cmdGo"));
    QVERIFY2(!widget(QStringLiteral("cmdGo")).isEmpty(), "the floating button is not shown");

    // As the program places them: each text whole in its label, the label in its band, apart from
    // the band's other texts and from the button.
    for (const Band& b : kBands) {
        for (const QString& name : b.texts) {
            const QString what = QStringLiteral("%1 at %2, its text at %3, the band at %4, the button at %5")
                                     .arg(name, show(widget(name)), show(text(name)), show(widget(b.band)), show(button));
            QVERIFY2(!text(name).isEmpty(), qPrintable(what));
            QVERIFY2(widget(name).contains(text(name)), qPrintable(what));
            QVERIFY2(widget(b.band).contains(widget(name)), qPrintable(what));
            QVERIFY2(!button.intersects(widget(name)), qPrintable(what));
            // the band's own caption is drawn clear of it
            QVERIFY2(!text(b.band).intersects(text(name)),
                     qPrintable(what + QStringLiteral(", the band's caption at ") + show(text(b.band))));
            for (const QString& other : b.texts)
                QVERIFY2(other == name || !widget(other).intersects(widget(name)),
                         qPrintable(what + QStringLiteral(", ") + other + QStringLiteral(" at ") + show(widget(other))));
        }
    }

    // As the screen shows them: each text drawn within its rectangle on its band, the band's
    // colour all around it, no pixel of the button over it. The picture is taken until it shows
    // that, or the wait ends.
    const bool negative = run.read(QStringLiteral("total.txt")).endsWith(QLatin1Char('-'));
    QCOMPARE(negative, linesSql.contains(kNegativeLine));
    QImage picture;
    QStringList faults;
    testsupport::waitUntil([&] {
        picture = desktop.picture().convertToFormat(QImage::Format_RGB32);
        faults.clear();
        for (const Band& b : kBands) {
            const Rects& band = at[b.band];
            // The band's colour, from a corner of it that no text reaches.
            const QPoint corner = onScreen(band, widget(b.band)).topLeft() + QPoint(3, 2);
            const QRgb colour = picture.isNull() ? 0 : picture.pixel(corner) | 0xff000000;
            for (const QString& name : b.texts) {
                const QRect drawn = onScreen(at[name], text(name));
                if (const QString f = faultAround(picture, drawn, colour); !f.isEmpty())
                    faults << name + QStringLiteral(": ") + f;
                // A figure below zero reads as the grid draws it, its minus on the left.
                else if (name == QLatin1String("lblMainTotalIn") && negative && !minusOnTheLeft(picture, drawn, colour))
                    faults << name + QStringLiteral(": the minus is not on the left");
            }
        }
        return !picture.isNull() && faults.isEmpty();
    });
    QFile(run.path(QStringLiteral("seen.txt"))).open(QIODevice::WriteOnly);
    testsupport::PlainDesktop::keepPicture(picture, QStringLiteral("marktotals-desktop"));
    QVERIFY(run.finished());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_marktotals_desktop_e2e)
#include "tst_marktotals_desktop_e2e.moc"
