// The amount, kind and picker checks of the line dialogs' entry fields.
#include "forecast/EntryFieldRules.h"

#include <QTest>

using namespace forecast;

namespace {
// The line's own types and the defaults are four different names, so a row can tell a type that
// was kept from one that was filled in: an income line that starts with inType must end with
// inType, while one that starts with outType must end with defaultIn.
const QString inType = QStringLiteral("מזומן");
const QString outType = QStringLiteral("צ`ק");
const QString defaultIn = QStringLiteral("העברה");
const QString defaultOut = QStringLiteral("הוראת קבע");

// Builds the surroundings both dialogs' checks run in. Only the dialog varies, so two rows that
// differ in their dialog alone and expect different results show a rule of the dialog and not of
// the lists. The lambdas capture nothing and read only constants of this namespace, so the
// returned context can outlive the call.
EntryContext context(EntryDialog dialog)
{
    EntryContext c;
    c.dialog = dialog;
    // The sign gives the side: 1 for an income type, -1 for an expense type. Every other name, the
    // empty one included, gets 999, which is neither of the two but is still positive; the rows
    // that start with an empty type depend on that answer.
    c.typeIndex = [](const QString& name) {
        if (name == inType || name == defaultIn)
            return 1;
        if (name == outType || name == defaultOut)
            return -1;
        return 999;
    };
    // Kinds are listed with the sign in front. "+3" is not among them, yet several amount rows
    // expect "-3" to become "+3", so the sign an amount gives a kind must not be made to depend on
    // this list.
    c.isKind = [](const QString& k) {
        return QStringList{"+0", "+5", "+12", "-0", "-3"}.contains(k);
    };
    c.defaultIncomeType = defaultIn;
    c.defaultExpenseType = defaultOut;
    return c;
}
} // namespace

class tst_entryfieldrules : public QObject {
    Q_OBJECT
private slots:
    // The amounts below are written as the program's own locale writes them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    // Each row starts from a line that holds 7 on the tested side and 20 on the other. The two
    // stored columns then tell three outcomes apart: 7 and 20 for a refusal that touched nothing,
    // 0 and 20 for a zero that leaves the other side alone, and the amount with 0 for one that
    // takes the line over to its side.
    void amounts_data()
    {
        QTest::addColumn<EntryDialog>("dialog");
        QTest::addColumn<AmountSide>("side");
        QTest::addColumn<QString>("kindBefore");
        QTest::addColumn<QString>("typeBefore");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("otherStored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        const auto R = EntryDialog::Recurring;
        const auto A = EntryDialog::AddLine;
        const auto I = AmountSide::Income;
        const auto O = AmountSide::Expense;
        // the recurring dialog draws a negative figure right to left, as the grid does
        const QString rtl = QStringLiteral("\u200F");
        // The side comes from the field and not from the amount's sign: -50 typed as income still
        // clears the expense and turns "-3" into "+3". The type stays, being an income type
        // already.
        QTest::newRow("-50 income: expense 0, kind +") << R << I << "-3" << inType << "-50" << true << rtl + "50.00-"
                                                       << -50.0 << 0.0 << "+3" << inType;
        QTest::newRow("grouped with trailing minus") << R << I << "" << "" << "1,234.50-"
                                                     << true << rtl + "1,234.50-" << -1234.5
                                                     << 0.0 << "" << "";
        QTest::newRow("0 changes nothing else") << R << I << "-3" << outType << "0" << true
                                                << "0.00" << 0.0 << 20.0 << "-3" << outType;
        // Clearing is accepted and is not the same as typing 0: both store 0 and keep the 20 on
        // the other side, but the text stays empty here and does not become "0.00".
        QTest::newRow("cleared field stores 0, text stays") << R << I << "-3" << outType << "" << true << ""
                                                            << 0.0 << 20.0 << "-3" << outType;
        // a sign at either end, a plus as well as a minus
        QTest::newRow("recurring: +5 is an income of 5") << R << I << "-3" << outType << "+5" << true << "5.00"
                                                         << 5.0 << 0.0 << "+3" << defaultIn;
        QTest::newRow("add-line: 5+ is an expense of 5") << A << O << "" << "" << "5+" << true << "5.00"
                                                         << 5.0 << 0.0 << "-0" << defaultOut;
        // the typographic minus (U+2212) is a minus at either end, as "-" is
        QTest::newRow("recurring: \u22125 is an income of -5") << R << I << "-3" << inType << QStringLiteral("\u22125")
                                                         << true << rtl + "5.00-" << -5.0 << 0.0 << "+3" << inType;
        QTest::newRow("add-line: 5\u2212 is an expense of -5") << A << O << "" << "" << QStringLiteral("5\u2212")
                                                         << true << "5.00-" << -5.0 << 0.0 << "-0" << defaultOut;
        // A refusal hands back the text exactly as typed, so the user can correct it, and leaves
        // both amounts, the kind and the type as they were.
        QTest::newRow("two signs refused") << R << I << "-3" << outType << "+5-" << false << "+5-" << 7.0 << 20.0
                                           << "-3" << outType;
        QTest::newRow("a lone plus refused") << A << O << "-3" << outType << "+" << false << "+" << 7.0 << 20.0
                                             << "-3" << outType;
        QTest::newRow("12a refused") << R << O << "-3" << outType << "12a" << false << "12a" << 7.0 << 20.0
                                     << "-3" << outType;
        // The double nearest to 1.005 lies slightly below it, so multiplying by 100 and rounding
        // would give 100 agorot. The expected 1.01 holds only if the half is judged on the decimal
        // digits typed.
        QTest::newRow("a half agora rounds up") << A << I << "" << "" << "1.005" << true
                                                << "1.01" << 1.01 << 0.0 << "+0" << defaultIn;
        QTest::newRow("add-line: below an agora is 0, nothing else changes")
            << A << O << "-3" << outType << "0.004" << true << "0.00" << 0.0 << 20.0 << "-3" << outType;
        // the recurring series grows from the number typed, which is no zero
        QTest::newRow("recurring: below an agora is an expense, shown whole")
            << R << O << "+3" << inType << "0.004" << true << "0.004" << 0.0 << 0.0 << "-3" << defaultOut;
        // The field and the line part ways here: the text keeps the .004 while the line stores the
        // amount rounded to agorot, 1000000.00.
        QTest::newRow("recurring: every digit shown, grouped")
            << R << I << "" << "" << "1000000.004" << true << "1,000,000.004" << 1000000.0 << 0.0 << "" << "";
        QTest::newRow("recurring: a negative zero shows no minus")
            << R << I << "-3" << outType << "-0.000" << true << "0.00" << 0.0 << 20.0 << "-3" << outType;
        QTest::newRow("1e21 refused") << R << I << "-3" << outType << "1e21" << false << "1e21" << 7.0 << 20.0
                                      << "-3" << outType;
        QTest::newRow("1e308 refused") << A << O << "-3" << outType << "1e308" << false << "1e308" << 7.0
                                       << 20.0 << "-3" << outType;
        QTest::newRow("recurring income, empty kind and type stay") << R << I << "" << "" << "5" << true
                                                                    << "5.00" << 5.0 << 0.0
                                                                    << "" << "";
        // An empty type is treated differently on the two sides of the recurring dialog: an income
        // leaves it empty, as in the row above, while an expense fills in its default. The empty
        // kind stays empty in both.
        QTest::newRow("recurring expense, empty type gets the default") << R << O << "" << "" << "5" << true
                                                                        << "5.00" << 5.0
                                                                        << 0.0 << "" << defaultOut;
        QTest::newRow("recurring income replaces an expense type") << R << I << "-3" << outType << "5" << true
                                                                   << "5.00" << 5.0 << 0.0
                                                                   << "+3" << defaultIn;
        // Unlike the recurring dialog, add-line fills an empty kind with "+0" or "-0" according to
        // the side, and an empty type with that side's default.
        QTest::newRow("add-line income, empty kind +0, default type") << A << I << "" << "" << "5" << true
                                                                      << "5.00" << 5.0 << 0.0
                                                                      << "+0" << defaultIn;
        QTest::newRow("add-line expense keeps its expense type") << A << O << "" << outType << "5" << true
                                                                 << "5.00" << 5.0 << 0.0
                                                                 << "-0" << outType;
    }
    // Runs one row through leaveAmount, which changes the line it is given and returns what the
    // field is to show. The 7 and 20 are set after the kind and type and before the call, so
    // whatever differs afterwards is the call's doing.
    void amounts()
    {
        QFETCH(EntryDialog, dialog);
        QFETCH(AmountSide, side);
        QFETCH(QString, typed);
        lineRecord line;
        QFETCH(QString, kindBefore);
        QFETCH(QString, typeBefore);
        line.kind = kindBefore;
        line.Type = typeBefore;
        (side == AmountSide::Income ? line.In : line.out) = 7;
        (side == AmountSide::Income ? line.out : line.In) = 20;
        const AmountLeave r = leaveAmount(context(dialog), side, typed, line);
        QTEST(r.accepted, "accepted");
        QTEST(r.fieldText, "shown");
        // The comparison of doubles is relative, so an expected 0 is met by 0 alone: 0.004 left in
        // the line unrounded would fail the rows for an amount below an agora.
        QTEST(side == AmountSide::Income ? line.In : line.out, "stored");
        QTEST(side == AmountSide::Income ? line.out : line.In, "otherStored");
        QTEST(line.kind, "kind");
        QTEST(line.Type, "type");
        // The other field's text matters only when the amount took the line over to its side; it
        // must then read "0.00", to match the 0 stored there.
        if (r.sideChanged)
            QCOMPARE(r.otherText, QStringLiteral("0.00"));
        // A refusal names the field: "not a number", or too large for the program to keep.
        const QString field = side == AmountSide::Income ? QStringLiteral("ההכנסה") : QStringLiteral("ההוצאה");
        // A refusal text and acceptance exclude each other: an accepted amount carries no message,
        // and a refused one must carry one.
        QCOMPARE(r.refusal.isEmpty(), r.accepted);
        // The letter e picks out the rows whose number is valid but above the limit of
        // 1,000,000,000,000.00, such as 1e21; a new row with an e in its text is held to that
        // message too. The limit stands between U+2066 and U+2069, which keep the figure in
        // left-to-right order inside the Hebrew sentence.
        if (typed.contains(QLatin1Char('e')))
            QCOMPARE(r.refusal, QStringLiteral("הסכום בשדה ") + field
                                    + QStringLiteral(" גדול מדי: התוכנה שומרת סכומים עד ")
                                    + QStringLiteral("\u20661,000,000,000,000.00\u2069"));
        else if (!r.accepted)
            QCOMPARE(r.refusal, QStringLiteral("המספר בשדה ") + field + QStringLiteral(" אינו חוקי"));
    }

    // The stored column is the kind the line holds before the field is left, and the income amount
    // matters only when the field is cleared.
    void kinds_data()
    {
        QTest::addColumn<EntryDialog>("dialog");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("in");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kindAfter");
        const auto R = EntryDialog::Recurring;
        const auto A = EntryDialog::AddLine;
        QTest::newRow("recurring 12 -> +12") << R << "" << 0.0 << "12" << false << "+12" << "+12";
        // The context lists "+12" for both dialogs, and the recurring one accepts 12, so this
        // refusal comes from the dialog itself. The text stays as typed and the line keeps its
        // empty kind.
        QTest::newRow("add-line 12 refused") << A << "" << 0.0 << "12" << true << "12" << "";
        QTest::newRow("add-line 5 -> +5") << A << "" << 0.0 << "5" << false << "+5" << "+5";
        // A kind with its sign at the end is refused even though "+12" is listed, and the line
        // keeps the "-3" it had.
        QTest::newRow("grid form 12+ refused") << R << "-3" << 0.0 << "12+" << true << "12+" << "-3";
        // Clearing a kind does not empty it: the sign is chosen afresh from the income amount,
        // whatever the old one was. With no income "+5" becomes "-0"; in the next row an income of
        // 10 turns "-3" into "+0".
        QTest::newRow("cleared, no income -> -0") << R << "+5" << 0.0 << "" << false << "-0" << "-0";
        QTest::newRow("cleared, income -> +0") << A << "-3" << 10.0 << "" << false << "+0" << "+0";
        QTest::newRow("never held a kind") << A << "" << 0.0 << "" << false << "" << "";
    }
    void kinds()
    {
        QFETCH(EntryDialog, dialog);
        QFETCH(QString, stored);
        QFETCH(double, in);
        QFETCH(QString, typed);
        lineRecord line;
        line.kind = stored;
        line.In = in;
        const KindLeave r = leaveKind(context(dialog), typed, line);
        QTEST(r.refused, "refused");
        QTEST(r.fieldText, "shown");
        QTEST(line.kind, "kindAfter");
    }

    // The add-line dialog's OK with an amount typed that came to no agora: the field it is
    // refused in, or none.
    void zeroAmounts_data()
    {
        QTest::addColumn<QString>("inText");
        QTest::addColumn<QString>("outText");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<int>("side");   // -1: none
        // The sides are kept as int so that a single column can also hold -1 for no refusal.
        const int I = int(AmountSide::Income), O = int(AmountSide::Expense);
        QTest::newRow("0 as income") << "0.00" << "" << "" << 0.0 << 0.0 << I;
        QTest::newRow("0.004 as expense, expense kind") << "" << "0.00" << "-3" << 0.0 << 0.0 << O;
        QTest::newRow("0 as expense, income kind") << "" << "0.00" << "+5" << 0.0 << 0.0 << O;
        // With 0.00 in both fields the kind decides which one is refused: "-3" points to the
        // expense, and an empty kind falls to the income. With only one field filled the kind has
        // no say, as "+5" beside an expense of 0.00 shows.
        QTest::newRow("both 0.00, expense kind") << "0.00" << "0.00" << "-3" << 0.0 << 0.0 << O;
        QTest::newRow("both 0.00, no kind") << "0.00" << "0.00" << "" << 0.0 << 0.0 << I;
        // One real amount is enough for the line, so the 0.00 beside it is let through. A negative
        // amount counts as real too, as the next row shows.
        QTest::newRow("an expense beside the income's 0.00") << "0.00" << "8.00" << "-3" << 0.0 << 8.0 << -1;
        QTest::newRow("a negative income") << "5.00-" << "0.00" << "" << -5.0 << 0.0 << -1;
        // Blank text counts as nothing typed, so the space in the expense field is not taken for a
        // zero.
        QTest::newRow("nothing typed") << "" << " " << "-3" << 0.0 << 0.0 << -1;
    }
    void zeroAmounts()
    {
        QFETCH(QString, inText);
        QFETCH(QString, outText);
        QFETCH(QString, kind);
        QFETCH(int, side);
        lineRecord line;
        QFETCH(double, in);
        QFETCH(double, out);
        line.In = in;
        line.out = out;
        // The texts tell whether something was typed and the line tells what it came to; both are
        // needed, since a cleared field and a typed 0 store the same 0.
        const std::optional<AmountSide> zero = zeroAmountSide(inText, outText, kind, line);
        QCOMPARE(zero ? int(*zero) : -1, side);
        if (zero)
            QCOMPARE(zeroAmountMessage(*zero),
                     QStringLiteral("הסכום ")
                         + (*zero == AmountSide::Income ? QStringLiteral("בשדה ההכנסה") : QStringLiteral("בשדה ההוצאה"))
                         + QStringLiteral(" הוא \u20660.00\u2069 לאחר עיגול לאגורות, ואין בשורה סכום אחר: "
                                          "יש להקליד סכום של אגורה אחת לפחות, או לרוקן את השדה"));
    }

    // An empty message means the kind may be picked. Only a positive amount binds the sign: an
    // income of 50 refuses "-3", while an income of -5 accepts it, and so does a line without
    // amounts.
    void pickerSign_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<QString>("message");
        QTest::newRow("expense kind on income 50") << "-3" << 50.0 << 0.0 << expenseKindOnIncomeMessage;
        QTest::newRow("income kind on income 50") << "+5" << 50.0 << 0.0 << QString();
        QTest::newRow("income kind on expense") << "+5" << 0.0 << 8.0 << incomeKindOnExpenseMessage;
        QTest::newRow("negative income: any kind") << "-3" << -5.0 << 0.0 << QString();
        QTest::newRow("no amounts: any kind") << "-3" << 0.0 << 0.0 << QString();
    }
    void pickerSign()
    {
        QFETCH(QString, kind);
        lineRecord line;
        QFETCH(double, in);
        QFETCH(double, out);
        line.In = in;
        line.out = out;
        QTEST(pickedKindConflict(kind, line), "message");
    }
};

// Starts a QCoreApplication without a GUI, which is enough because the rules are plain functions
// on texts and a line record. A test that needs a widget cannot be added under this main.
QTEST_GUILESS_MAIN(tst_entryfieldrules)
#include "tst_entryfieldrules.moc"
