/*
 * Fills a ClassificationModel with the kinds and types of a cash-flow file and with fixed colour
 * and jump names, and translates between names, numbers and list positions. readKinds, readTypes
 * and initializeColors replace the lists they fill; the lookups only read them, so they find
 * nothing until those have run. A lookup that fails returns a fallback instead of throwing: an
 * empty text, -1, typeNotFound, notFoundIndex or a default position.
 */
#include "model/ClassificationModel.h"

#include "model/Formats.h"
#include "model/LineOrder.h"
#include "platform/Connection.h"
#include "model/Trace.h"

#include <cmath>

namespace model {

void initializeColors(ClassificationModel& m)
{
    model::TracedProc p(QStringLiteral("initializeColors"));
    // Names and values are parallel lists: a position found in colorNames is also the position of
    // its colour in colorValues. The order matters further down, where getColorNum and getJumpNum
    // fall back to fixed positions.
    m.colorNames = {QStringLiteral("אדום"), QStringLiteral("סגול"), QStringLiteral("ירוק"),
                    QStringLiteral("ללא צבע")};
    m.colorValues = {QColor(255, 0, 0), QColor(192, 0, 192), QColor(0, 192, 0), QColor(0, 0, 0)};
    m.jumpNames = {QStringLiteral("יום"), QStringLiteral("שבוע"), QStringLiteral("חודש"),
                   QStringLiteral("חודשיים"), QStringLiteral("רבעון")};
}

bool isCategory(const ClassificationModel& m, const QVariant& kind)
{
    model::TracedProc p(QStringLiteral("isCategory"));
    if (!kind.isValid() || kind.isNull())
        return false;
    return m.categories.contains(kind.toString());
}

QString getKindID(const ClassificationModel& m, int index)
{
    // value() gives an empty string for a position outside the list, so the -1 of getKindIndex can
    // be passed in directly.
    return m.categories.value(index);
}

QString getKindDesc(const ClassificationModel& m, int index)
{
    return m.categoryDescs.value(index);
}

// Computes the position from the kind's number instead of searching for it. The result fits the
// list only if the plus kinds come first, numbered from 0 without gaps, and the minus kinds fill
// the second half. With 20 kinds, "+3" gives 3 and "-3" gives 13. There is no upper bound: "+999"
// gives 999.
int getKindIndex(const ClassificationModel& m, const QString& kind)
{
    if (kind.size() < 2)
        return -1;
    const QChar sign = kind.front();
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        return -1;
    bool ok = false;
    const int number = kind.mid(1).toInt(&ok);
    // toInt accepts a sign of its own, so "+-5" parses as -5 and is turned away here.
    if (!ok || number < 0)
        return -1;
    double v = number;
    if (sign == QLatin1Char('-'))
        v += m.nCategories() / 2.0;
    // An odd count gives halves: with 21 kinds "-2" is 12.5 and becomes 12, while "-3" is 13.5 and
    // becomes 14.
    return int(std::nearbyint(v)); // the default rounding mode: halves to the even neighbour
}

QString getTypeName(const ClassificationModel& m, int typeNum)
{
    model::TracedProc p(QStringLiteral("getTypeName"));
    for (const typeRecord& t : m.types) {
        if (t.TypeNum == typeNum)
            return t.TypeName;
    }
    return typeNotFound;
}

int getIndexOfTypeNum(const ClassificationModel& m, int typeNum)
{
    for (int i = 0; i < m.types.size(); ++i) {
        if (m.types[i].TypeNum == typeNum)
            return i;
    }
    return notFoundIndex;
}

int getTypeIndex(const ClassificationModel& m, const QString& typeName)
{
    model::TracedProc p(QStringLiteral("GetTypeIndex"));
    int nIn = 0;
    int nOut = 0;
    for (const typeRecord& t : m.types) {
        // Income types count up from 1 and expense types down from -1, each side on its own, so 0
        // is never a type's index. An income, an expense and another income get 1, -1 and 2.
        const int candidate = t.isIncome ? ++nIn : -(++nOut);
        if (sameName(t.TypeName, typeName))
            return candidate;
    }
    return notFoundIndex;
}

// Returns the TypeNum of the first type with this name, not its place in the list;
// getIndexOfTypeNum turns that number into a place.
int GetTypeBigIndex(const ClassificationModel& m, const QString& typeName)
{
    model::TracedProc p(QStringLiteral("GetTypeBigIndex"));
    for (const typeRecord& t : m.types) {
        if (sameName(t.TypeName, typeName))
            return t.TypeNum;
    }
    return notFoundIndex;
}

// Finds the first exact match, letter case included; the caller chooses what a missing name
// yields.
static int indexIn(const QStringList& names, const QString& name, int notFound)
{
    const qsizetype i = names.indexOf(name);
    return i < 0 ? notFound : int(i);
}

int GetColorIndex(const ClassificationModel& m, const QString& colorName)
{
    model::TracedProc p(QStringLiteral("GetColorIndex"));
    return indexIn(m.colorNames, colorName, notFoundIndex);
}

int GetColorBigIndex(const ClassificationModel& m, const QString& colorName)
{
    model::TracedProc p(QStringLiteral("GetColorBigIndex"));
    return indexIn(m.colorNames, colorName, notFoundIndex);
}

int GetJumpIndex(const ClassificationModel& m, const QString& jumpName)
{
    model::TracedProc p(QStringLiteral("GetJumpIndex"));
    return indexIn(m.jumpNames, jumpName, notFoundIndex);
}

int GetJumpBigIndex(const ClassificationModel& m, const QString& jumpName)
{
    model::TracedProc p(QStringLiteral("GetJumpBigIndex"));
    return indexIn(m.jumpNames, jumpName, notFoundIndex);
}

int getColorNum(const ClassificationModel& m, const QString& colorName)
{
    model::TracedProc p(QStringLiteral("getColorNum"));
    // An unknown name counts as position 3, the "no colour" entry, whose value is black.
    return indexIn(m.colorNames, colorName, 3);
}

int getJumpNum(const ClassificationModel& m, const QString& jumpName)
{
    model::TracedProc p(QStringLiteral("getJumpNum"));
    // An unknown name counts as position 2, the month.
    return indexIn(m.jumpNames, jumpName, 2);
}

void readKinds(platform::Connection& cn, ClassificationModel& m)
{
    QStringList ids;
    QStringList descs;
    cn.forEach(QStringLiteral("SELECT * FROM category ") + kindOrder(), {},
               [&](const platform::Row& r) {
                   ids << r.text(QStringLiteral("id"));
                   descs << r.text(QStringLiteral("category"));
                   return true;
               });
    // The model changes only after the whole query has run, so an exception on the way leaves its
    // old lists in place. Both lists get one entry per row, which keeps an id and its description
    // at the same position.
    m.categories = ids;
    m.categoryDescs = descs;
}

void readTypes(platform::Connection& cn, ClassificationModel& m, QString* defaultInType,
               QString* defaultOutType)
{
    QVector<typeRecord> types;
    // The join drops a type whose CategoryNum has no row in TypesCategories, so such a type is
    // missing from the model.
    cn.forEach(QStringLiteral("SELECT TypeNum,TypeName,types.CategoryNum,InOut,"
                              "TypesCategories.CategoryNum,CategoryName "
                              "FROM types,TypesCategories "
                              "WHERE types.CategoryNum=TypesCategories.CategoryNum ")
                   + typeOrder(),
               {}, [&](const platform::Row& r) {
                   typeRecord t;
                   t.TypeNum = qint16(r.integer(QStringLiteral("TypeNum")));
                   t.TypeName = r.text(QStringLiteral("TypeName"));
                   t.CategoryName = r.text(QStringLiteral("CategoryName"));
                   // Only an InOut of 1 makes an income type; NULL and any other number make it an
                   // expense type.
                   t.isIncome = !r.isNull(QStringLiteral("InOut"))
                                && r.integer(QStringLiteral("InOut")) == 1;
                   // Types number 1 and 2 supply the default names. A caller that needs none
                   // passes null, and when the type is not among the rows the caller's string
                   // keeps its value.
                   if (t.TypeNum == 1 && defaultInType)
                       *defaultInType = t.TypeName;
                   if (t.TypeNum == 2 && defaultOutType)
                       *defaultOutType = t.TypeName;
                   types << t;
                   return true;
               });
    m.types = types;
}

} // namespace model
