// The decisions of committing kind, reference, detail and amount cells, without the grid.
#include "maingrid/AmountCommit.h"
#include "model/CellRules.h"
#include "model/Formats.h"

#include <QTest>

using namespace maingrid;

using namespace model;

namespace {

// Checks what an edited cell does to its line by calling the rule functions directly with a typed
// text and, where needed, a line made on the spot. The two helpers here build fresh lists and
// lines on each call, so rows share no state and can run in any order. A kind goes through two
// steps, normaliseKindCell for the text and judgeKind for the verdict, while planAmount answers
// for an amount with a verdict and the line as it would be afterwards. Texts and dates are single
// calls from typed text to result.
ClassificationModel model()
{
    ClassificationModel m;
    // No 9 here, with either sign: the unknown kind row of kind_data rests on that, so adding +9
    // would change its verdict.
    m.categories = {"+0", "+1", "+7", "+12", "-0", "-1", "-7"};
    m.categoryDescs = {"a", "b", "c", "g", "d", "e", "f"};
    m.types = {typeRecord{1, "inA", "in", true}, typeRecord{3, "inB", "in", true},
               typeRecord{2, "outA", "out", false}, typeRecord{4, "outB", "out", false}};
    return m;
}

lineRecord line(const QString& kind, double in, double out, const QString& type)
{
    lineRecord l;
    l.id = 1;
    l.kind = kind;
    l.In = in;
    l.out = out;
    l.Type = type;
    return l;
}

} // namespace

class tst_cellrules : public QObject {
    Q_OBJECT
private slots:
    void kind_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("lineKind");
        QTest::addColumn<double>("out");
        QTest::addColumn<bool>("onNewLine");
        QTest::addColumn<bool>("sumSet");
        QTest::addColumn<QString>("newKind");
        QTest::addColumn<int>("verdict");
        QTest::newRow("bare 12 on an expense line") << "12" << "-1" << 5.0 << false << false << "+12" << int(KindVerdict::PlusOnExpense);
        QTest::newRow("bare 7 on an income line") << "7" << "+1" << 0.0 << false << false << "+7" << int(KindVerdict::Accept);
        // The cell form has its sign last. Typed sign first, the text becomes "12+", which is not
        // in the list, though "+12" itself is.
        QTest::newRow("sign first is not a kind") << "+12" << "+1" << 0.0 << false << false << "12+" << int(KindVerdict::NotInList);
        QTest::newRow("sign last is the kind") << "12+" << "+1" << 0.0 << false << false << "+12" << int(KindVerdict::Accept);
        QTest::newRow("minus kind on an income line") << "7-" << "+1" << 0.0 << false << false << "-7" << int(KindVerdict::MinusOnIncome);
        QTest::newRow("minus kind on the new line before any amount") << "7-" << "" << 0.0 << true << false << "-7" << int(KindVerdict::Accept);
        // Differs from the row above in sumSet alone: on the new line that flag, and not the In of
        // 1 that the body puts in the line, decides whether a minus kind clashes.
        QTest::newRow("minus kind on the new line after an amount") << "7-" << "" << 0.0 << true << true << "-7" << int(KindVerdict::MinusOnIncome);
        // An emptied kind falls back to the 0 kind of the sign the line had: +7 gives +0 and, in
        // the next row, -7 gives -0. The new line has no sign to go by, so there the kind stays
        // empty.
        QTest::newRow("emptied income kind") << "" << "+7" << 0.0 << false << false << "+0" << int(KindVerdict::Accept);
        QTest::newRow("emptied expense kind") << "" << "-7" << 3.0 << false << false << "-0" << int(KindVerdict::Accept);
        QTest::newRow("empty kind of the new line") << "" << "" << 0.0 << true << false << "" << int(KindVerdict::StopSilently);
        QTest::newRow("unknown kind") << "9+" << "+1" << 0.0 << false << false << "+9" << int(KindVerdict::NotInList);
    }
    void kind()
    {
        QFETCH(QString, typed);
        QFETCH(QString, lineKind);
        QFETCH(double, out);
        QFETCH(bool, onNewLine);
        QFETCH(bool, sumSet);
        QFETCH(QString, newKind);
        QFETCH(int, verdict);
        const lineRecord l = line(lineKind, out == 0 ? 1 : 0, out, "inA");
        const QString cell = normaliseKindCell(typed, l, onNewLine);
        QCOMPARE(FormatKind(cell), newKind);
        // judgeKind takes the kind in its stored form, sign first, so FormatKind has to come
        // between the two steps; whether the cell was left empty is passed separately.
        QCOMPARE(int(judgeKind(FormatKind(cell), cell.isEmpty(), l, onNewLine, sumSet, model())),
                 verdict);
    }

    void amount_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("onNewLine");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<double>("newIn");
        QTest::addColumn<double>("newOut");
        QTest::addColumn<QString>("newKind");
        QTest::addColumn<QString>("newType");
        const int I = int(AmountSide::In), O = int(AmountSide::Out);
        const int C = AmountPlan::Change, U = AmountPlan::Unchanged, N = AmountPlan::NotNumeric,
                  L = AmountPlan::TooLarge;
        // An amount on one side clears the other: in becomes 7 and out 0, the kind keeps its
        // number and turns from -7 to +7, and the type becomes the income default inA.
        QTest::newRow("income on a -7 expense line") << I << "7" << "-7" << 0.0 << 7.0 << "outA" << false << C << 7.0 << 0.0 << "+7" << "inA";
        QTest::newRow("expense on a +3 line without amounts") << O << "4" << "+3" << 0.0 << 0.0 << "inB" << false << C << 0.0 << 4.0 << "-3" << "outA";
        // The line is not turned here, as it holds no expense to clear: the kind stays -3 and the
        // type outA. On the new line, in the next row, the same input does turn it.
        QTest::newRow("income on a -3 line without expense keeps the kind") << I << "4" << "-3" << 0.0 << 0.0 << "outA" << false << C << 4.0 << 0.0 << "-3" << "outA";
        QTest::newRow("income on the new line turns the kind") << I << "4" << "-3" << 0.0 << 0.0 << "outA" << true << C << 4.0 << 0.0 << "+3" << "inA";
        QTest::newRow("new line with an empty kind keeps it empty") << O << "4" << "" << 0.0 << 0.0 << "" << true << C << 0.0 << 4.0 << "" << "";
        // An expense brought to 0 leaves no expense on the line, so it goes back to the income
        // side. The reverse does not hold: an income of 0, two rows down, leaves kind and type
        // alone.
        QTest::newRow("expense set to 0 turns the line to income") << O << "0" << "-7" << 0.0 << 7.0 << "outA" << false << C << 0.0 << 0.0 << "+7" << "inA";
        QTest::newRow("emptied expense is 0") << O << "" << "-7" << 0.0 << 7.0 << "outA" << false << C << 0.0 << 0.0 << "+7" << "inA";
        QTest::newRow("income set to 0 leaves kind and type") << I << "0" << "+7" << 5.0 << 0.0 << "inB" << false << C << 0.0 << 0.0 << "+7" << "inB";
        QTest::newRow("emptied cell that held 0") << I << "" << "-7" << 0.0 << 7.0 << "outA" << false << U << 0.0 << 7.0 << "-7" << "outA";
        QTest::newRow("the stored text again") << I << "100.00" << "+1" << 100.0 << 0.0 << "inA" << false << U << 100.0 << 0.0 << "+1" << "inA";
        // Unchanged is decided by the text, not the number: "100.00" is what the cell shows, so
        // "100" counts as a change although in stays 100.
        QTest::newRow("the same number without decimals is a change") << I << "100" << "+1" << 100.0 << 0.0 << "inA" << false << C << 100.0 << 0.0 << "+1" << "inA";
        QTest::newRow("grouped negative income") << I << "1,234.50-" << "+1" << 0.0 << 0.0 << "inA" << false << C << -1234.5 << 0.0 << "+1" << "inA";
        QTest::newRow("not a number") << O << "12a" << "-1" << 0.0 << 3.0 << "outA" << false << N << 0.0 << 3.0 << "-1" << "outA";
        QTest::newRow("a half agora rounds up") << I << "1.005" << "+1" << 0.0 << 0.0 << "inA" << false << C << 1.01 << 0.0 << "+1" << "inA";
        QTest::newRow("the largest amount kept") << O << "1000000000000" << "-1" << 0.0 << 3.0 << "outA" << false << C << 0.0 << 1e12 << "-1" << "outA";
        QTest::newRow("1e21 refused") << I << "1e21" << "+1" << 5.0 << 0.0 << "inA" << false << L << 5.0 << 0.0 << "+1" << "inA";
        QTest::newRow("1e308 refused") << O << "1e308" << "-1" << 0.0 << 3.0 << "outA" << false << L << 0.0 << 3.0 << "-1" << "outA";
        QTest::newRow("an agora above the largest refused") << I << "1,000,000,000,000.01" << "+1" << 5.0 << 0.0 << "inA" << false << L << 5.0 << 0.0 << "+1" << "inA";
        // 1e13 is over the limit, but the text is the one already shown, so the comparison with
        // the shown text must win over the size check; otherwise leaving the cell untouched would
        // be refused.
        QTest::newRow("a larger stored amount left as shown") << I << FormatSum(1e13) << "+1" << 1e13 << 0.0 << "inA" << false << U << 1e13 << 0.0 << "+1" << "inA";
        QTest::newRow("unknown type on an expense switch") << O << "5" << "+1" << 2.0 << 0.0 << "nonsense" << false << C << 0.0 << 5.0 << "-1" << "outA";
    }
    void amount()
    {
        QFETCH(int, side);
        QFETCH(QString, typed);
        QFETCH(QString, kind);
        QFETCH(double, in);
        QFETCH(double, out);
        QFETCH(QString, type);
        QFETCH(bool, onNewLine);
        QFETCH(int, verdict);
        QFETCH(double, newIn);
        QFETCH(double, newOut);
        QFETCH(QString, newKind);
        QFETCH(QString, newType);
        const AmountPlan p = planAmount(AmountSide(side), typed, line(kind, in, out, type), onNewLine,
                                        model(), "inA", "outA");
        QCOMPARE(int(p.verdict), verdict);
        if (p.verdict != AmountPlan::Change)
            return;
        QCOMPARE(p.after.In, newIn);
        QCOMPARE(p.after.out, newOut);
        QCOMPARE(p.after.kind, newKind);
        QCOMPARE(p.after.Type, newType);
        QCOMPARE(p.kindChanged, newKind != kind);
        QCOMPARE(p.typeChanged, newType != type);
    }

    // The stored value is the typed value in whole agorot, halves away from zero, and is the
    // value the cell shows.
    void amountRounding_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1.005") << "1.005" << "1.01";
        QTest::newRow("2.675") << "2.675" << "2.68";
        QTest::newRow("0.125") << "0.125" << "0.13";
        QTest::newRow("1234.5678") << "1234.5678" << "1,234.57";
        // -0.4 of an agora rounds to zero and must lose its minus, while the -0.5 of the next row
        // rounds away from zero to "0.01-".
        QTest::newRow("-0.004") << "-0.004" << "0.00";
        QTest::newRow("-0.005") << "-0.005" << "0.01-";
    }
    void amountRounding()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const AmountPlan p = planAmount(AmountSide::In, typed, line("+1", 0, 0, "inA"), false,
                                        model(), "inA", "outA");
        QCOMPARE(p.cellText, shown);
        // These three tie the value and the text together in both directions: a value stored with
        // a leftover fraction of an agora would show one amount and hold another.
        QCOMPARE(p.value, sumFromText(p.cellText));
        QCOMPARE(p.after.In, p.value);
        QCOMPARE(FormatSum(p.value), p.cellText);
    }

    void text_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("cut");
        QTest::newRow("60-character reference") << true << QString(60, 'x') << QString(50, 'x') << QString(50, 'x') << true;
        QTest::newRow("50-character reference") << true << QString(50, 'x') << QString(50, 'x') << QString(50, 'x') << false;
        QTest::newRow("101-character detail") << false << QString(101, 'y') << QString(100, 'y') << QString(100, 'y') << true;
        // A cleared reference is stored as one blank while the cell shows nothing, so value and
        // cellText differ here.
        QTest::newRow("cleared reference") << true << "" << "" << " " << false;
        QTest::newRow("apostrophe kept as typed") << false << "it's" << "it's" << "it's" << false;
    }
    void text()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(QString, value);
        QFETCH(bool, cut);
        const TextCommit t = prepareText(confirm ? TextColumn::Confirm : TextColumn::Detail, typed);
        QCOMPARE(t.cellText, cell);
        QCOMPARE(t.value, value);
        QCOMPARE(t.cut, cut);
    }

    void date_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("dd/mm/yyyy") << "05/03/2024" << QDate(2024, 3, 5);
        // The day comes first, and the year 24 is read as 2024, although Qt's own yy parsing gives
        // 1924 by default.
        QTest::newRow("d/m/yy") << "5/3/24" << QDate(2024, 3, 5);
        QTest::newRow("iso") << "2024-03-05" << QDate(2024, 3, 5);
        QTest::newRow("dots") << "5.3.2024" << QDate(2024, 3, 5);
        // A day the month lacks gives an invalid QDate and is not carried over into 2 March.
        QTest::newRow("31 February") << "31/02/2024" << QDate();
        QTest::newRow("words") << "tomorrow" << QDate();
    }
    void date()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QCOMPARE(parseCellDate(typed), date);
    }
};

QTEST_MAIN(tst_cellrules)
#include "tst_cellrules.moc"
