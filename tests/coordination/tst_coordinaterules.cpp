// The choices of the coordination screen over plain values: the case the marks make, when lines
// agree with a bank row, what the final balance check decides, which target dates pass, which
// kinds are open-invoice kinds and how their pages show them.
#include "coordination/CoordinateRules.h"
#include "coordination/InvoiceKindPage.h"

#include <QTest>
#include <QVector>

using namespace coordination;

// Feeds fixed values to free functions of the coordination namespace and compares what they
// return; no database or window is opened. Except for the page test, each check is a pair of
// slots: Qt Test calls the one ending in _data first to fill a table, then calls its partner once
// per row, which fetches the columns by name. The class has no fields, so no row depends on
// another. Enum results travel through the tables as int, so a cast is needed on both sides.
class tst_coordinaterules : public QObject {
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void shownAmountsAgreeWithinOneAgora_data();
    void shownAmountsAgreeWithinOneAgora();
    void finalVerdict_data();
    void finalVerdict();
    void targetDate_data();
    void targetDate();
    void invoiceKinds_data();
    void invoiceKinds();
    void invoiceKindPageChecksWholeIdsAndEscapes();
};

void tst_coordinaterules::cases_data()
{
    // m counts the marked lines and b the marked bank rows. With 0 and 0 both refusals could
    // apply, and the missing line wins: the case is NoLines, not NoBankRows. The accepted cases
    // expect an empty message.
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("message");
    const QString hint = QStringLiteral("\r\n(לבחירת שורה לצורך התאמה יש ללחוץ על המשבצת הורודה)");
    QTest::newRow("nothing marked") << 0 << 0 << int(CoordinateCase::NoLines)
                                    << QStringLiteral("יש לבחור לפחות שורה אחת בדונמר ולפחות שורה אחת בבנק") + hint;
    QTest::newRow("bank rows only") << 0 << 2 << int(CoordinateCase::NoLines)
                                    << QStringLiteral("יש לבחור לפחות שורה אחת בדונמר") + hint;
    QTest::newRow("lines only") << 3 << 0 << int(CoordinateCase::NoBankRows)
                                << QStringLiteral("יש לבחור לפחות שורה אחת בבנק");
    QTest::newRow("1:1") << 1 << 1 << int(CoordinateCase::OneToOne) << QString();
    QTest::newRow("1:3") << 1 << 3 << int(CoordinateCase::OneToMany) << QString();
    QTest::newRow("3:1") << 3 << 1 << int(CoordinateCase::ManyToOne) << QString();
    QTest::newRow("2:2") << 2 << 2 << int(CoordinateCase::ManyToMany)
                         << QStringLiteral("לא ניתן להתאים שורות מרובות בדונמר לשורות מרובות בבנק");
}

void tst_coordinaterules::cases()
{
    QFETCH(int, m);
    QFETCH(int, b);
    QFETCH(int, expected);
    QFETCH(QString, message);
    const CoordinateCase c = coordinateCase(m, b);
    QCOMPARE(int(c), expected);
    // The refusal takes b besides the case because NoLines has two texts: (0, 0) asks for a line
    // and a bank row, while (0, 2) asks for a line alone.
    QCOMPARE(coordinateRefusal(c, b), message);
}

void tst_coordinaterules::shownAmountsAgreeWithinOneAgora_data()
{
    QTest::addColumn<QList<double>>("outs");
    QTest::addColumn<double>("bankOut");
    QTest::addColumn<bool>("agree");
    // Qt Test checks that each streamed value has exactly the column's type, hence qint64(0) and
    // 120.0 in the rows instead of a plain 0 or 120.
    QTest::addColumn<qint64>("difference");
    QTest::newRow("40+50+30 against 120") << QList<double>{40, 50, 30} << 120.0 << true << qint64(0);
    // The floating-point sum of these carries an error in its last digits.
    QTest::newRow("40.10+50.20+29.70 against 120.00") << QList<double>{40.10, 50.20, 29.70} << 120.0
                                                    << true << qint64(0);
    QTest::newRow("one agora short") << QList<double>{40.10, 79.89} << 120.0 << true << qint64(-1);
    QTest::newRow("40+50 against 100: an expense of 10")
        << QList<double>{40, 50} << 100.0 << false << qint64(-1000);
    QTest::newRow("40+70 against 100: an income of 10")
        << QList<double>{40, 70} << 100.0 << false << qint64(1000);
}

void tst_coordinaterules::shownAmountsAgreeWithinOneAgora()
{
    QFETCH(QList<double>, outs);
    QFETCH(double, bankOut);
    QFETCH(bool, agree);
    QFETCH(qint64, difference);
    qint64 out = 0;
    // Each amount becomes whole agorot before it is added, so no floating-point error builds up:
    // 40.10 and 79.89 give 4010 + 7989 = 11999, and against the bank's 12000 the difference is
    // exactly -1.
    for (double o : outs)
        out += toAgorot(o);
    // The sign is lines minus bank: 9000 - 10000 = -1000 means the lines lack an expense of 10.
    // The first and third arguments stay 0, so just the expense side is exercised.
    const qint64 d = manyToOneDifference(0, bankOut, 0, out);
    QCOMPARE(d, difference);
    QCOMPARE(linesAgree(d), agree);
}

void tst_coordinaterules::finalVerdict_data()
{
    QTest::addColumn<double>("d");
    QTest::addColumn<int>("verdict");
    QTest::newRow("equal") << 0.0 << int(FinalVerdict::Agree);
    QTest::newRow("half an agora") << 0.005 << int(FinalVerdict::Agree);
    // These rows fix the edges: anything under 0.01 agrees, and the rounding line covers 0.01 up
    // to at least 0.01000001, which leaves room for floating-point error in a difference of one
    // agora. By 0.0100002 the balances already differ.
    QTest::newRow("just under an agora") << 0.00999999 << int(FinalVerdict::Agree);
    QTest::newRow("one agora, bank higher") << 0.01 << int(FinalVerdict::RoundingLine);
    QTest::newRow("one agora, bank lower") << -0.01 << int(FinalVerdict::RoundingLine);
    QTest::newRow("the agora's upper edge") << 0.01000001 << int(FinalVerdict::RoundingLine);
    QTest::newRow("0.0100002") << 0.0100002 << int(FinalVerdict::Differ);
    QTest::newRow("two agorot") << -0.02 << int(FinalVerdict::Differ);
}

void tst_coordinaterules::finalVerdict()
{
    QFETCH(double, d);
    QFETCH(int, verdict);
    // The qualifier is needed: inside this slot the bare name finds the member finalVerdict, which
    // hides the function under test.
    QCOMPARE(int(coordination::finalVerdict(d)), verdict);
}

void tst_coordinaterules::targetDate_data()
{
    QTest::addColumn<QDate>("d");
    QTest::addColumn<int>("verdict");
    // Reset date 01/03, today 20/03.
    QTest::newRow("the reset date") << QDate(2024, 3, 1) << int(TargetDateVerdict::NotAfterReset);
    QTest::newRow("before the reset date") << QDate(2024, 2, 20) << int(TargetDateVerdict::NotAfterReset);
    // Both ends are excluded, so with these two dates 2 March is the first day accepted and 19
    // March the last.
    QTest::newRow("the day after it") << QDate(2024, 3, 2) << int(TargetDateVerdict::Accepted);
    QTest::newRow("yesterday") << QDate(2024, 3, 19) << int(TargetDateVerdict::Accepted);
    QTest::newRow("today") << QDate(2024, 3, 20) << int(TargetDateVerdict::NotBeforeToday);
    QTest::newRow("after today") << QDate(2024, 3, 25) << int(TargetDateVerdict::NotBeforeToday);
}

void tst_coordinaterules::targetDate()
{
    QFETCH(QDate, d);
    QFETCH(int, verdict);
    QCOMPARE(int(targetDateVerdict(d, QDate(2024, 3, 1), QDate(2024, 3, 20))), verdict);
}

void tst_coordinaterules::invoiceKinds_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("+1 in +1,-2,") << "+1,-2," << "+1" << true;
    QTest::newRow("-2 in +1,-2,") << "+1,-2," << "-2" << true;
    // Each kind in the list is followed by a comma and has to match as a whole. A plain search for
    // the text +1 would also find it inside +11, which the next row rules out.
    QTest::newRow("+11 is not +1") << "+1,-2," << "+11" << false;
    QTest::newRow("+1 is not +11") << "+11," << "+1" << false;
    QTest::newRow("the sign counts") << "+1,-2," << "-1" << false;
    QTest::newRow("empty list") << "" << "+1" << false;
}

void tst_coordinaterules::invoiceKinds()
{
    QFETCH(QString, list);
    QFETCH(QString, kind);
    QFETCH(bool, chosen);
    QCOMPARE(isInvoiceKind(list, kind), chosen);
}

void tst_coordinaterules::invoiceKindPageChecksWholeIdsAndEscapes()
{
    const QVector<KindEntry> kinds{{1, QStringLiteral("+1"), QStringLiteral("מכירות")},
                                   {11, QStringLiteral("+11"), QStringLiteral("<b>ריבית</b>")}};
    const QString page = invoiceKindPage(0, kinds, QStringLiteral("+1,-2,"));
    // The ids share their first digit on purpose: kind 1 is in the list and checked, kind 11 is
    // not and must stay unchecked.
    QVERIFY(page.contains(QStringLiteral("<input id=knd1 type=checkbox checked onclick=event_handler('knd1')>")));
    QVERIFY(page.contains(QStringLiteral("<input id=knd11 type=checkbox onclick=event_handler('knd11')>")));
    QVERIFY(page.contains(QStringLiteral("background-color: #d0ffd0;")));
    // This searches the whole page, so it also fails if the page's own markup ever uses that tag,
    // not just when a kind's name goes in unescaped.
    QVERIFY(!page.contains(QStringLiteral("<b>")));
    QVERIFY(page.contains(QStringLiteral("&lt;b&gt;ריבית")));
    // With no kinds at all the table must still be closed.
    QVERIFY(invoiceKindPage(1, {}, {}).contains(QStringLiteral("</table>")));
}

QTEST_GUILESS_MAIN(tst_coordinaterules)
#include "tst_coordinaterules.moc"
