#pragma once
// The classification of lines kept in memory: kinds (from `category`), types with their
// categories (from `Types` and `TypesCategories`), four line colours and five recurrence steps,
// and the lookups over them. Every search is linear from index 0 and stops at the first match;
// names compare exactly, case included. An unknown name or number gives 999
// (`notFoundIndex`), except getTypeName ("[not found]"), getColorNum (3, no colour) and
// getJumpNum (2, monthly).
#include "model/TypeRecord.h"

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace platform {
class Connection;
}

namespace model {

inline constexpr int notFoundIndex = 999;
inline const QString typeNotFound = QStringLiteral("[not found]");

struct ClassificationModel {
    QStringList categories;       // kind ids in kind order: all "+" kinds, then all "-" kinds
    QStringList categoryDescs;    // their descriptions, as stored
    QVector<typeRecord> types;    // by category name, then type name
    QStringList colorNames;       // filled by initializeColors
    QVector<QColor> colorValues;  // text colour of a line's cells, parallel to colorNames
    QStringList jumpNames;        // recurrence steps

    qint16 nCategories() const { return qint16(categories.size()); }
    qint16 nTypes() const { return qint16(types.size()); }
    qint16 nColors() const { return qint16(colorNames.size()); }
    qint16 nJumps() const { return qint16(jumpNames.size()); }
};

// Fills the colour names and values and the step names (the colour list of the window is
// filled from colorNames by the window itself).
void initializeColors(ClassificationModel& m);

// Kinds.
bool isCategory(const ClassificationModel& m, const QVariant& kind);  // Null gives false
QString getKindID(const ClassificationModel& m, int index);    // "" for an index out of range
QString getKindDesc(const ClassificationModel& m, int index);  // "" for an index out of range
// The number after the sign, plus nCategories / 2 for "-" (rounded half to even); -1 when the
// text is not a sign followed by a number.
int getKindIndex(const ClassificationModel& m, const QString& kind);

// Types.
QString getTypeName(const ClassificationModel& m, int typeNum);
int getIndexOfTypeNum(const ClassificationModel& m, int typeNum);
// +k for the k-th income type of `types`, -k for the k-th expense type (counting from 1). Names
// match as sameName does (a backtick stored by older versions matches an apostrophe).
int getTypeIndex(const ClassificationModel& m, const QString& typeName);
int GetTypeBigIndex(const ClassificationModel& m, const QString& typeName);  // its TypeNum

// Colours and steps.
int GetColorIndex(const ClassificationModel& m, const QString& colorName);
int GetColorBigIndex(const ClassificationModel& m, const QString& colorName);
int GetJumpIndex(const ClassificationModel& m, const QString& jumpName);
int GetJumpBigIndex(const ClassificationModel& m, const QString& jumpName);
int getColorNum(const ClassificationModel& m, const QString& colorName);
int getJumpNum(const ClassificationModel& m, const QString& jumpName);

// Reading from an open cash-flow file (the queries of the loader).
// Kinds from `category` in kind order; replaces categories and categoryDescs.
void readKinds(platform::Connection& cn, ClassificationModel& m);
// Types joined with their categories, by category name and type name; replaces `types`.
// Type names are kept as stored. defaultInType/defaultOutType receive the names of types 1 and 2
// when those exist.
void readTypes(platform::Connection& cn, ClassificationModel& m, QString* defaultInType = nullptr,
               QString* defaultOutType = nullptr);

} // namespace model