// The consolidation's plain rules: the palette of the files, the half-even roundings and the
// print blocks, the conversion label, the page events checked against the report, the command
// lines of the copies, the choice of the merged kinds and types, and the window's place on a
// screen.
#include "consolidation/BankReportMath.h"
#include "consolidation/CellEvents.h"
#include "consolidation/MergedKinds.h"
#include "platform/WindowPlacement.h"

#include <QTest>
#include <QVector>

using namespace consolidation;

// Checks the value functions behind the consolidation window, with no window, file or database
// involved. Except for the command lines, each check is a pair: the _data slot streams rows into
// named columns, and Qt Test then runs the slot of the same name once per row. QFETCH and QTEST
// find a column by its name, so a renamed column must change in both slots. A row's values must
// follow the order and types of the addColumn calls. Expected values are written out by hand,
// which makes the rows the readable record of each rule.
class tst_bankreportlogic : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, so whatever formats through the default locale gives the same
    // digits and decimal point on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void palette_data();
    void palette();
    void counts_data();
    void counts();
    void conversionLabel_data();
    void conversionLabel();
    void cellEvents_data();
    void cellEvents();
    void commandLines();
    void kindChoice_data();
    void kindChoice();
    void types_data();
    void types();
    void screenFit_data();
    void screenFit();
};

// Expected colours are given per channel. Row 15 shows the mixing: full blue packs to 255 * 65536
// = 16711680, and 0.7 of that is 11698176, which unpacks to blue 178 and green 128, the lost half
// step of blue landing in green.
void tst_bankreportlogic::palette_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::newRow("0") << 0 << 0 << 0 << 255;
    QTest::newRow("8 repeats 6") << 8 << 64 << 128 << 255;
    QTest::newRow("14") << 14 << 0 << 64 << 192;
    // 0.7 of the packed colour, so the channels mix.
    QTest::newRow("15") << 15 << 0 << 128 << 178;
    QTest::newRow("16") << 16 << 154 << 0 << 154;
    QTest::newRow("18") << 18 << 11 << 115 << 40;
}

void tst_bankreportlogic::palette()
{
    QFETCH(int, index);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    // Red sits in the low byte, green in the next and blue above it, so index 0 must give
    // 16711680.
    QCOMPARE(graphColor(index), r + 256 * g + 65536 * b);
}

// Odd day counts pin the rounding of a half to the even neighbour: 5 days give 2.5 and so 2, 7
// give 3.5 and so 4, 9 give 4.5 and so 4. For blocks of 4, an exact multiple already takes one
// more block: 3 files need 1, 4 need 2 and 8 need 3.
void tst_bankreportlogic::counts_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("half");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("blocks");
    QTest::newRow("one day, one file") << 1 << 0 << 1 << 1;
    QTest::newRow("halves go to even") << 5 << 2 << 3 << 1;
    QTest::newRow("seven days, four files") << 7 << 4 << 4 << 2;
    QTest::newRow("64 days, five files") << 64 << 32 << 5 << 2;
    QTest::newRow("eight files") << 9 << 4 << 8 << 3;
}

void tst_bankreportlogic::counts()
{
    QFETCH(int, days);
    QFETCH(int, half);
    QFETCH(int, files);
    QFETCH(int, blocks);
    QCOMPARE(halfDays(days), half);
    QCOMPARE(printBlockCount(files, 4), blocks);
}

// The sign of the factor carries the direction: positive multiplies, negative divides and is shown
// without its minus, and zero means no conversion.
void tst_bankreportlogic::conversionLabel_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("label");
    QTest::newRow("none") << 0.0 << "ללא המרה";
    QTest::newRow("times") << 3.75 << "מוכפל ב: 3.7500";
    QTest::newRow("divided") << -3.5 << "מחולק ב: 3.5000";
}

void tst_bankreportlogic::conversionLabel()
{
    QFETCH(double, factor);
    QFETCH(QString, label);
    // The namespace is needed here: inside the class the plain name finds the test slot, not the
    // function under test.
    QCOMPARE(consolidation::conversionLabel(factor), label);
}

void tst_bankreportlogic::cellEvents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CellEvent::Kind>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("file");
    QTest::addColumn<bool>("nonZero");
    using K = CellEvent::Kind;
    // A report of 10 days over 3 files.
    QTest::newRow("conversion") << "cnv 2" << K::Conversion << 0 << 0 << 2 << false;
    QTest::newRow("conversion of no file") << "cnv 3" << K::Ignored << 0 << 0 << 0 << false;
    // A wrong number of fields is a SplitError, while a well-split text with an unusable value is
    // Ignored.
    QTest::newRow("cnv alone") << "cnv" << K::SplitError << 0 << 0 << 0 << false;
    QTest::newRow("cnv with two") << "cnv 1 2" << K::SplitError << 0 << 0 << 0 << false;
    QTest::newRow("two fields not cnv") << "abc 1" << K::Ignored << 0 << 0 << 0 << false;
    // The fields are type, day, file and a flag for a non-zero amount; days and files count from
    // 0, so 10 days end at 9 and 3 files at 2.
    QTest::newRow("income cell") << "0 5 1 1" << K::Cell << 0 << 5 << 1 << true;
    QTest::newRow("balance cell") << "2 0 0 1" << K::Cell << 2 << 0 << 0 << true;
    QTest::newRow("empty expense cell") << "1 3 0 0" << K::Cell << 1 << 3 << 0 << false;
    // The blank at the end makes a fifth, empty field, hence a split error and not a cell.
    QTest::newRow("trailing blank") << "0 5 1 1 " << K::SplitError << 0 << 0 << 0 << false;
    QTest::newRow("day past the period") << "0 10 1 1" << K::Ignored << 0 << 0 << 0 << false;
    QTest::newRow("negative day") << "0 -1 1 1" << K::Ignored << 0 << 0 << 0 << false;
    QTest::newRow("file past the list") << "0 1 3 1" << K::Ignored << 0 << 0 << 0 << false;
    QTest::newRow("unknown type") << "3 1 1 1" << K::Ignored << 0 << 0 << 0 << false;
    QTest::newRow("signed index") << "0 +1 1 1" << K::Ignored << 0 << 0 << 0 << false;
    QTest::newRow("script text") << "0 1 1<x> 1" << K::Ignored << 0 << 0 << 0 << false;
}

void tst_bankreportlogic::cellEvents()
{
    QFETCH(QString, text);
    QFETCH(CellEvent::Kind, kind);
    const CellEvent e = parseCellEvent(text, 10, 3);
    QCOMPARE(e.kind, kind);
    // The other fields are not compared for a rejected event, so the zeros in those rows are only
    // fillers.
    if (kind == CellEvent::Kind::Ignored || kind == CellEvent::Kind::SplitError)
        return;
    QTEST(e.type, "type");
    QTEST(e.day, "day");
    QTEST(e.file, "file");
    QTEST(e.nonZero, "nonZero");
}

// Window handles go out as eight upper-case hex digits padded with zeros, dates as day/month/year,
// and factors with four decimals and their sign kept, unlike in the label.
void tst_bankreportlogic::commandLines()
{
    // Day 5 from 28 February of a year that is not a leap year is the 5th of March.
    QCOMPARE(detailArguments(0x1A2B, 0, QDate(2023, 2, 28).addDays(5), -3.8, QStringLiteral("/data/bank a.cfx")),
             (QStringList{"detail", "00001A2B", "0", "05/03/2023", "-3.8000", "/data/bank a.cfx"}));
    // The largest 32-bit value must not turn negative; mid(1, 4) leaves out the leading word and
    // the path.
    QCOMPARE(detailArguments(0xFFFFFFFF, 2, QDate(2024, 1, 1), 0, QStringLiteral("/f.cfx")).mid(1, 4),
             (QStringList{"FFFFFFFF", "2", "01/01/2024", "0.0000"}));
    // The comma in the path must not split it: it stays one argument.
    QCOMPARE(mergedArguments(QStringLiteral("ktrpw"), QDate(2024, 1, 1), QDate(2024, 3, 1), 7,
                             QStringLiteral("/tmp/a,b.cfx")),
             (QStringList{"merged", "ktrpw", "01/01/2024", "01/03/2024", "00000007", "/tmp/a,b.cfx"}));
}

namespace {
// Two lists of equal length are identical unless the first name is replaced, so a row differs only
// in the count or in that one name.
KindList kinds(int n, const QString& renamedFirst = {})
{
    KindList list;
    for (int i = 0; i < n; ++i)
        list.append({QStringLiteral("+%1").arg(i), i == 0 && !renamedFirst.isEmpty() ? renamedFirst : QStringLiteral("k%1").arg(i)});
    return list;
}
} // namespace

// The longest list wins, and the first of equals: with 12, 15 and 15 kinds index 1 is chosen.
// Lists of different length with matching names report only the count.
void tst_bankreportlogic::kindChoice_data()
{
    QTest::addColumn<QVector<KindList>>("lists");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("countsDiffer");
    QTest::addColumn<bool>("namesDiffer");
    QTest::newRow("one file") << QVector<KindList>{kinds(5)} << 0 << false << false;
    QTest::newRow("12, 15, 15: the second") << QVector<KindList>{kinds(12), kinds(15), kinds(15)} << 1 << true << false;
    QTest::newRow("30, 32, 31") << QVector<KindList>{kinds(30), kinds(32), kinds(31)} << 1 << true << false;
    QTest::newRow("same counts, one name differs")
        << QVector<KindList>{kinds(30), kinds(30, QStringLiteral("other"))} << 0 << false << true;
    QTest::newRow("no kinds anywhere") << QVector<KindList>{kinds(0), kinds(0)} << 0 << false << false;
}

void tst_bankreportlogic::kindChoice()
{
    QFETCH(QVector<KindList>, lists);
    const KindChoice c = chooseKindList(lists);
    QTEST(c.chosen, "chosen");
    QTEST(c.countsDiffer, "countsDiffer");
    QTEST(c.namesDiffer, "namesDiffer");
}

void tst_bankreportlogic::types_data()
{
    QTest::addColumn<QVector<TypeSet>>("sets");
    QTest::addColumn<bool>("identical");
    // Each type is one tab-separated line, so a change in any field makes the whole line differ.
    const TypeSet a{{"הכנסות", "הוצאות"}, {"1\tהעברה\tהכנסות\t1", "2\tצ`ק\tהוצאות\t0"}};
    TypeSet otherNum = a;
    otherNum.types[1] = QStringLiteral("3\tצ`ק\tהוצאות\t0");
    TypeSet otherCategory = a;
    otherCategory.categories[1] = QStringLiteral("שונות");
    QTest::newRow("one file") << QVector<TypeSet>{a} << true;
    QTest::newRow("the same") << QVector<TypeSet>{a, a, a} << true;
    QTest::newRow("one TypeNum differs") << QVector<TypeSet>{a, otherNum} << false;
    // The odd set comes last, so comparing only the first two would miss it.
    QTest::newRow("a category differs") << QVector<TypeSet>{a, a, otherCategory} << false;
}

void tst_bankreportlogic::types()
{
    QFETCH(QVector<TypeSet>, sets);
    QTEST(typesIdentical(sets), "identical");
}

// Size is cut to the available area first, then the position is moved inside it. For the window
// below the edge, 984 - 756 = 228 is the lowest top that still fits.
void tst_bankreportlogic::screenFit_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    const QRect screen(0, 0, 1280, 984);   // a 1280x1024 screen less a 40-pixel panel
    QTest::newRow("fits: kept") << QRect(10, 20, 1100, 756) << screen << QRect(10, 20, 1100, 756);
    QTest::newRow("taller: shrunk") << QRect(0, 0, 1100, 1100) << screen << QRect(0, 0, 1100, 984);
    QTest::newRow("below the edge: moved up") << QRect(100, 400, 1100, 756) << screen << QRect(100, 228, 1100, 756);
    QTest::newRow("panel at the top") << QRect(0, 0, 1100, 756) << QRect(0, 40, 1280, 984) << QRect(0, 40, 1100, 756);
    QTest::newRow("small screen") << QRect(0, 0, 1100, 756) << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    // Only the width is cut, to 1024; the left edge moves to 1280, where this screen begins.
    QTest::newRow("second screen") << QRect(0, 0, 1100, 756) << QRect(1280, 0, 1024, 768) << QRect(1280, 0, 1024, 756);
    // An empty area means there is nothing to fit to, so the wanted place comes back unchanged.
    QTest::newRow("no screen") << QRect(0, 0, 1100, 756) << QRect() << QRect(0, 0, 1100, 756);
}

void tst_bankreportlogic::screenFit()
{
    QFETCH(QRect, wanted);
    QFETCH(QRect, available);
    QTEST(platform::fitOnScreen(wanted, available), "fitted");
}

// A core application is enough, since QRect and QDate belong to QtCore, and the test runs without
// a display.
QTEST_GUILESS_MAIN(tst_bankreportlogic)
#include "tst_bankreportlogic.moc"
