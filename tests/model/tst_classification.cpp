// The classification model: kinds, types, colours and steps, their lookups, and reading them
// from a cash-flow file in the standard orders.
#include "model/ClassificationModel.h"
#include "model/LineOrder.h"
#include "platform/Connection.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace model;

namespace {

// Checks the lookups of the classification model in two ways: on a small model built by hand, and
// on one filled from a database file made on the spot. The lookup slots run once for each row of
// the _data slot that shares their name, and each run builds its own sampleModel(), so no row
// depends on another. The last slot writes its own rows as SQL, opens the file through a
// connection and reads kinds before types into one model. Names, descriptions and colours stand in
// parallel lists, so a position found in one is used to index its neighbour.
typeRecord type(qint16 num, const QString& name, const QString& category, bool income)
{
    typeRecord t;
    t.TypeNum = num;
    t.TypeName = name;
    t.CategoryName = category;
    t.isIncome = income;
    return t;
}

// Types A (income), B (expense), C (income), then a second "A" that must never be found.
ClassificationModel sampleModel()
{
    ClassificationModel m;
    initializeColors(m);
    // Income kinds come first and expense kinds after them, in equal numbers, so "-0" stands at
    // half the count: 6 / 2 = 3. The expected indices in kinds_data rest on this order.
    m.categories = {"+0", "+1", "+2", "-0", "-1", "-2"};
    m.categoryDescs = {"לא מסווג", "מכירות", "שירותים", "לא מסווג", "שכר", "שכירות"};
    // The numbers 7, 3, 5, 9, 11 follow neither position nor name, so a lookup that mixed up a
    // type's number with its place would fail.
    m.types = {type(7, "A", "הכנסות", true), type(3, "B", "הוצאות", false),
               type(5, "C", "הכנסות", true), type(9, "A", "הוצאות", false),
               type(11, "צ`ק", "הוצאות", false)};   // as older versions stored "צ'ק"
    return m;
}

} // namespace

class tst_classification : public QObject {
    Q_OBJECT

private slots:
    void colorsAndSteps()
    {
        ClassificationModel m;
        initializeColors(m);
        QCOMPARE(m.nColors(), 4);
        QCOMPARE(m.nJumps(), 5);
        QCOMPARE(m.colorNames, QStringList({"אדום", "סגול", "ירוק", "ללא צבע"}));
        QCOMPARE(m.colorValues[0], QColor(255, 0, 0));
        QCOMPARE(m.colorValues[1], QColor(192, 0, 192));
        QCOMPARE(m.colorValues[2], QColor(0, 192, 0));
        QCOMPARE(m.colorValues[3], QColor(0, 0, 0));
        QCOMPARE(m.jumpNames, QStringList({"יום", "שבוע", "חודש", "חודשיים", "רבעון"}));
    }

    void colorLookups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("num");
        QTest::newRow("red") << "אדום" << 0 << 0;
        QTest::newRow("none") << "ללא צבע" << 3 << 3;
        QTest::newRow("green") << "ירוק" << 2 << 2;
        // Names must match whole: neither a prefix nor a trailing blank is forgiven. An unmatched
        // name gives 999 from both index lookups, while getColorNum falls back to 3, the place of
        // "ללא צבע".
        QTest::newRow("unsaved-line prefix") << "newline ירוק" << 999 << 3;
        QTest::newRow("trailing blank") << "סגול " << 999 << 3;
        QTest::newRow("empty") << "" << 999 << 3;
    }
    void colorLookups()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, num);
        const ClassificationModel m = sampleModel();
        QCOMPARE(GetColorIndex(m, name), index);
        QCOMPARE(GetColorBigIndex(m, name), index);
        QCOMPARE(getColorNum(m, name), num);
    }

    void jumpLookups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("num");
        QTest::newRow("day") << "יום" << 0 << 0;
        QTest::newRow("quarter") << "רבעון" << 4 << 4;
        QTest::newRow("two months") << "חודשיים" << 3 << 3;
        // An unmatched step gives index 999 but number 2, which is "חודש" in the list that
        // colorsAndSteps checks.
        QTest::newRow("unknown falls back to monthly") << "שנה" << 999 << 2;
        QTest::newRow("empty") << "" << 999 << 2;
    }
    void jumpLookups()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, num);
        const ClassificationModel m = sampleModel();
        QCOMPARE(GetJumpIndex(m, name), index);
        QCOMPARE(GetJumpBigIndex(m, name), index);
        QCOMPARE(getJumpNum(m, name), num);
    }

    void typeLookups_data()
    {
        QTest::addColumn<QString>("name");
        // Position counted from 1 within the type's own side, positive for income and negative for
        // expense. C is the second income type, so 2, although it stands third in the list.
        QTest::addColumn<int>("signedIndex");
        QTest::addColumn<int>("typeNum");
        QTest::newRow("first income") << "A" << 1 << 7;
        QTest::newRow("first expense") << "B" << -1 << 3;
        QTest::newRow("second income") << "C" << 2 << 5;
        QTest::newRow("case differs") << "a" << 999 << 999;
        QTest::newRow("unknown") << "D" << 999 << 999;
        // The expenses in list order are B, the second "A" and this one, hence -3: the duplicate
        // "A" takes up a place even though a search by name stops at the first.
        QTest::newRow("apostrophe finds the stored backtick") << "צ'ק" << -3 << 11;
        QTest::newRow("the stored form itself") << "צ`ק" << -3 << 11;
    }
    void typeLookups()
    {
        QFETCH(QString, name);
        QFETCH(int, signedIndex);
        QFETCH(int, typeNum);
        const ClassificationModel m = sampleModel();
        QCOMPARE(getTypeIndex(m, name), signedIndex);
        QCOMPARE(GetTypeBigIndex(m, name), typeNum);
    }

    void typeByNumber_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << 7 << "A" << 0;
        QTest::newRow("third") << 5 << "C" << 2;
        // The name lookup answers a missing number with a marker text, not an empty one, and the
        // index lookup with 999.
        QTest::newRow("not in types") << 4 << "[not found]" << 999;
        QTest::newRow("zero") << 0 << "[not found]" << 999;
    }
    void typeByNumber()
    {
        QFETCH(int, num);
        QFETCH(QString, name);
        QFETCH(int, index);
        const ClassificationModel m = sampleModel();
        QCOMPARE(getTypeName(m, num), name);
        QCOMPARE(getIndexOfTypeNum(m, num), index);
    }

    void kinds_data()
    {
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("index");
        QTest::newRow("income") << QVariant("+2") << true << 2;
        QTest::newRow("unclassified expense") << QVariant("-0") << true << 3;
        QTest::newRow("expense") << QVariant("-2") << true << 5;
        QTest::newRow("shown form is not a kind") << QVariant("2+") << false << -1;
        // The index is worked out from the sign and the number, not by searching the list, so "+7"
        // gives 7 although the model has only six kinds. A text without a leading sign gives -1.
        QTest::newRow("unknown number") << QVariant("+7") << false << 7;
        QTest::newRow("null") << QVariant() << false << -1;
        QTest::newRow("number, not text") << QVariant(2) << false << -1;
        QTest::newRow("empty") << QVariant("") << false << -1;
    }
    void kinds()
    {
        QFETCH(QVariant, kind);
        QFETCH(bool, known);
        QFETCH(int, index);
        const ClassificationModel m = sampleModel();
        QCOMPARE(isCategory(m, kind), known);
        QCOMPARE(getKindIndex(m, kind.toString()), index);
        // Only a known kind is turned back into its text and description; the index 7 of "+7" lies
        // past the end of both lists.
        if (known) {
            QCOMPARE(getKindID(m, index), kind.toString());
            QCOMPARE(getKindDesc(m, index), m.categoryDescs[index]);
        }
    }

    void kindIndexRoundsHalfToEven()
    {
        // 20 kinds: -5 stands at 15. With an odd count the half rounds to the even neighbour.
        ClassificationModel m;
        // With ten kinds on each side half the count is a whole number, so no rounding enters yet:
        // 20 / 2 + 5 = 15.
        for (int i = 0; i < 10; ++i)
            m.categories << QStringLiteral("+%1").arg(i);
        for (int i = 0; i < 10; ++i)
            m.categories << QStringLiteral("-%1").arg(i);
        QCOMPARE(getKindIndex(m, "+5"), 5);
        QCOMPARE(getKindIndex(m, "-5"), 15);
        m.categories.removeLast(); // 19 kinds: K/2 = 9.5
        QCOMPARE(getKindIndex(m, "-0"), 10);   // 9.5 -> 10
        QCOMPARE(getKindIndex(m, "-1"), 10);   // 10.5 -> 10
    }

    void kindIndexOutOfRange()
    {
        const ClassificationModel m = sampleModel();
        // Both 999, which other lookups give for not found, and -1, which getKindIndex gives, must
        // yield an empty text and not read outside the list.
        QCOMPARE(getKindID(m, 999), QString());
        QCOMPARE(getKindDesc(m, -1), QString());
    }

    void readFromFile()
    {
        // Declared before the connection, so it is destroyed after it: the folder is removed only
        // once the connection object is gone.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Rows go in out of order on purpose. '+10' tells numeric order from text order, which
        // would put it before '+2', and the type 'יתום' points at category 9, which has no row. A
        // doubled apostrophe is SQL's way of writing one.
        const QString path = testsupport::buildCfxFromSql(dir.path(), R"sql(
            INSERT INTO category (id, category) VALUES
                ('+2', 'שניים'), ('-1', 'הוצאה'), ('+10', 'עשר'), ('+1', 'אחד'), ('-0', 'it''s');
            INSERT INTO TypesCategories VALUES (1, 'בית', 1), (2, 'אבא', 0), (3, 'ריק', 0);
            INSERT INTO Types VALUES (1, 'זזז', 1), (2, 'צ''ק', 2), (3, 'אאא', 1), (4, 'יתום', 9);
        )sql");
        platform::Connection cn;
        cn.open(path);
        ClassificationModel m;
        readKinds(cn, m);
        QCOMPARE(m.categories, QStringList({"+1", "+2", "+10", "-0", "-1"}));
        QCOMPARE(m.categoryDescs, QStringList({"אחד", "שניים", "עשר", "it's", "הוצאה"}));

        QString in, out;
        readTypes(cn, m, &in, &out);
        // By category name, then type name; a type without a category is left out; type names
        // and kind descriptions are kept as stored.
        QCOMPARE(m.nTypes(), 3);
        // "אבא" sorts before "בית", so its only type leads. The two types of "בית" then follow by
        // name, which puts number 3 ahead of number 1.
        QCOMPARE(m.types[0].TypeName, QString("צ'ק"));
        QCOMPARE(m.types[0].CategoryName, QString("אבא"));
        QVERIFY(!m.types[0].isIncome);
        QCOMPARE(m.types[1].TypeName, QString("אאא"));
        QCOMPARE(m.types[2].TypeName, QString("זזז"));
        QVERIFY(m.types[2].isIncome);
        // Not simply the first income type listed: "אאא" stands before "זזז" in m.types.
        QCOMPARE(in, QString("זזז"));
        QCOMPARE(out, QString("צ'ק"));
    }
};

QTEST_MAIN(tst_classification)
#include "tst_classification.moc"
