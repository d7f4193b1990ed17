// Which lines a move or a copy takes and how it names their kinds and types in the target
// file, and the closing message.
#include "consolidation/MoveOrCopyPlan.h"

#include <QTest>
#include <QVector>

using namespace consolidation;

namespace {

// The target side for the plan rows: one reset line, dated 10 March, and neither kind -7 nor +9,
// so lines of those kinds have to be asked about.
CashFlowFileLists target()
{
    CashFlowFileLists t;
    t.ipusCount = 1;
    t.ipusDate = QDate(2024, 3, 10);
    t.classes.categories = {"+0", "+1", "-0", "-1"};
    t.classes.categoryDescs = {"a", "b", "c", "d"};
    t.classes.types = {{1, "העברה", "הכנסות", true}, {2, "צ`ק", "הוצאות", false},
                       {7, "מזומן", "הכנסות", true}};
    t.defaultInType = "העברה";
    t.defaultOutType = "צ`ק";
    return t;
}

// Builds one selected line; kind and type go through UTF-8 because the type names are Hebrew,
// while the date is plain ISO text.
MoveCandidate line(qint64 id, const char* kind, const char* date, const char* type, double out,
                   bool coordinated = false)
{
    return {id, QString::fromUtf8(kind), QDate::fromString(QString::fromLatin1(date), Qt::ISODate),
            QString::fromUtf8(type), out, coordinated};
}

} // namespace

// The two halves are tested apart: plan() runs the choice of lines with a scripted kind dialog,
// and report() fills a plan by hand, so a wording failure does not depend on the planning.
class tst_moveorcopyplan : public QObject {
    Q_OBJECT
private slots:
    void plan_data();
    void plan();
    void report_data();
    void report();
};

void tst_moveorcopyplan::plan_data()
{
    QTest::addColumn<bool>("isMove");
    QTest::addColumn<QString>("answers");        // the kind dialog's answers in order; "x" cancels
    QTest::addColumn<QString>("expected");       // id:kind:type of each planned line
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("skippedByReset");
    QTest::addColumn<int>("skippedByKind");
    QTest::addColumn<QString>("skippedKinds");
    QTest::addColumn<bool>("typeReplaced");
    QTest::addColumn<int>("skippedCoordinated");
    // Lines: 1 on the target's reset date, 2 before the source's, 3 and 5 of kind -7 that the
    // target lacks, 4 of a type the target lacks, 6 of kind +9 that the target lacks, 7
    // coordinated (left out of a move only).
    QTest::newRow("move") << true << "-1 +1" << "3:-1:2 4:+1:1 5:-1:2 6:+1:7" << 2 << 2 << 0 << ""
                          << true << 1;
    QTest::newRow("copy ignores the source's reset date and takes the coordinated line")
        << false << "-0 +0" << "2:+1:1 3:-0:2 4:+1:1 5:-0:2 6:+0:7 7:+1:1" << 2 << 1 << 0 << ""
        << true << 0;
    QTest::newRow("a cancelled kind leaves all its lines out")
        << true << "x +1" << "4:+1:1 6:+1:7" << 2 << 2 << 2 << "-7" << true << 1;
    QTest::newRow("every missing kind cancelled")
        << true << "x x" << "4:+1:1" << 2 << 2 << 3 << "-7 +9" << true << 1;
}

void tst_moveorcopyplan::plan()
{
    QFETCH(bool, isMove);
    QFETCH(QString, answers);
    QFETCH(QString, expected);
    QFETCH(int, asked);
    QFETCH(int, skippedByReset);
    QFETCH(int, skippedByKind);
    QFETCH(QString, skippedKinds);
    QFETCH(bool, typeReplaced);
    QFETCH(int, skippedCoordinated);
    const QVector<MoveCandidate> lines = {
        line(1, "+1", "2024-03-10", "העברה", 0), line(2, "+1", "2024-03-12", "העברה", 0),
        line(3, "-7", "2024-03-20", "צ`ק", 40), line(4, "+1", "2024-03-21", "אשראי", 0),
        line(5, "-7", "2024-03-22", "צ`ק", 40), line(6, "+9", "2024-03-23", "מזומן", 0),
        line(7, "+1", "2024-03-24", "העברה", 0, true)};
    QStringList queue = answers.split(QLatin1Char(' '));
    QStringList askedFor;
    const MoveOrCopyPlan p = planMoveOrCopy(
        lines, isMove, QDate(2024, 3, 12), target(),
        [&](const QString& kind) -> std::optional<QString> {
            askedFor << kind;
            const QString a = queue.takeFirst();
            return a == QLatin1String("x") ? std::nullopt : std::optional<QString>(a);
        });
    // Joined in plan order, so the comparison also checks that the lines keep the order in which
    // they were selected.
    QStringList got;
    for (const PlannedMove& m : p.lines)
        got << QStringLiteral("%1:%2:%3").arg(m.id).arg(m.kind).arg(m.typeNum);
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
    QCOMPARE(askedFor.size(), asked);   // once for each missing kind
    // removeDuplicates() returns how many entries it removed, so 0 means no kind was asked twice.
    // It also shortens the list, which is why the size is compared first.
    QCOMPARE(askedFor.removeDuplicates(), 0);
    QCOMPARE(p.skippedByReset, skippedByReset);
    QCOMPARE(p.skippedCoordinated, skippedCoordinated);
    QCOMPARE(p.skippedByKind, skippedByKind);
    QCOMPARE(p.skippedKinds.join(QLatin1Char(' ')), skippedKinds);
    QCOMPARE(p.typeReplaced, typeReplaced);
    // Every selected line is written or counted as left behind.
    QCOMPARE(int(p.lines.size()) + p.skippedByReset + p.skippedCoordinated + p.skippedByKind,
             int(lines.size()));
}

void tst_moveorcopyplan::report_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("isMove");
    QTest::addColumn<bool>("typeReplaced");
    QTest::addColumn<int>("byReset");
    QTest::addColumn<int>("coordinated");
    QTest::addColumn<int>("byKind");
    QTest::addColumn<QString>("kinds");   // stored form, blank-separated
    QTest::addColumn<QString>("text");
    QTest::newRow("none copied") << 0 << false << false << 0 << 0 << 0 << "" << "אף שורה לא הועתקה";
    // typeReplaced is only a flag, so the wording follows the number of lines: one line speaks of
    // the type, two lines of one type or more.
    QTest::newRow("one moved, type replaced")
        << 1 << true << true << 0 << 0 << 0 << ""
        << "שורה אחת הועברה\r\nהסוג הוחלף מכיוון שהוא לא קיים בקובץ היעד";
    QTest::newRow("three moved, one kept back")
        << 3 << true << false << 1 << 0 << 0 << ""
        << "3 שורות הועברו\r\nשורה אחת לא הועברה מכיוון שתאריכה אינו מאוחר מתאריך האיפוס";
    QTest::newRow("two copied, types replaced, two kept back")
        << 2 << false << true << 2 << 0 << 0 << ""
        << "2 שורות הועתקו\r\nסוג אחד או יותר הוחלפו מכיוון שהם לא קיימים בקובץ היעד"
           "\r\n2 שורות לא הועתקו מכיוון שתאריכן אינו מאוחר מתאריך האיפוס";
    QTest::newRow("none moved: one coordinated, one of a kind not chosen")
        << 0 << true << false << 0 << 1 << 1 << "-7"
        << "אף שורה לא הועברה\r\nשורה אחת לא הועברה מכיוון שהיא מותאמת"
           "\r\nשורה אחת לא הועברה מכיוון שהסיווג שלה אינו קיים בקובץ היעד: 7-";
    // Fixes the order of the reasons: reset date, coordinated, kind. The stored kinds -7 and +9
    // are shown with the sign after the digit and a comma between them.
    QTest::newRow("copied, kept back for every reason")
        << 4 << false << false << 1 << 2 << 3 << "-7 +9"
        << "4 שורות הועתקו\r\nשורה אחת לא הועתקה מכיוון שתאריכה אינו מאוחר מתאריך האיפוס"
           "\r\n2 שורות לא הועתקו מכיוון שהן מותאמות"
           "\r\n3 שורות לא הועתקו מכיוון שהסיווגים שלהן אינם קיימים בקובץ היעד: 7-, 9+";
}

void tst_moveorcopyplan::report()
{
    QFETCH(int, count);
    QFETCH(bool, isMove);
    QFETCH(bool, typeReplaced);
    QFETCH(int, byReset);
    QFETCH(int, coordinated);
    QFETCH(int, byKind);
    QFETCH(QString, kinds);
    QFETCH(QString, text);
    MoveOrCopyPlan plan;
    // Blank lines are enough here, as the expected texts depend on how many were planned and not
    // on their contents.
    plan.lines.resize(count);
    plan.typeReplaced = typeReplaced;
    plan.skippedByReset = byReset;
    plan.skippedCoordinated = coordinated;
    plan.skippedByKind = byKind;
    // Without SkipEmptyParts an empty column would give a list holding one empty kind instead of
    // an empty list.
    plan.skippedKinds = kinds.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(moveOrCopyReport(plan, isMove), text);
}

QTEST_GUILESS_MAIN(tst_moveorcopyplan)
#include "tst_moveorcopyplan.moc"
