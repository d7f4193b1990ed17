#pragma once
// The cells of one data row of the cash-flow grid: texts, back and text colours and bold, as
// the loading writes them. Plain data; the loader copies them into msfgMain.
#include "model/ClassificationModel.h"
#include "model/GridSetup.h"
#include "model/LineRecord.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>

#include <array>

namespace model {

struct GridCell {
    QString text;
    QColor back;      // invalid: the grid's default
    QColor fore;      // invalid: black
    bool bold = false;
};

// Cells colMark .. colBalance (index 0 is colMark).
using MainRowCellArray = std::array<GridCell, colBalance - colMark + 1>;

struct MainRowContext {
    qint32 progMode = 2;
    quint8 shade = 0;              // alternatingIndexes of the row
    qint64 balancingLineID = -1;
    double theCredit = 0;
    bool isPainted = false;
};

// The cell is the line's income or expense cell, and its stored amount is no number.
inline bool isNoNumberAmountCell(const lineRecord& line, int col)
{
    return (col == colIn && line.inIsNoNumber) || (col == colOut && line.outIsNoNumber);
}

// The date as the grid shows it (day/month/four-digit year); empty for emptyDate.
QString shortDateText(const QDate& d);

// The lookups and formats a row needs, remembered for one load: a file of many lines repeats
// few kinds, types, colours and dates. Each answer equals that of the lookup or format it
// stands for (isCategory, getTypeName, getColorNum, FormatKind, FormatSum, shortDateText).
class RowTextCache {
public:
    explicit RowTextCache(const ClassificationModel& model);
    const ClassificationModel& model() const { return m_model; }
    bool isCategory(const QVariant& kind) const;
    bool isCategory(const QString& kind) const { return m_kinds.contains(kind); }
    const QString& typeName(int typeNum);
    int colorNum(const QString& colorName);
    const QString& kindShown(const QString& kind);
    QString sum(double amount);
    const QString& dateText(const QDate& d);

private:
    const ClassificationModel& m_model;
    QSet<QString> m_kinds;
    QHash<int, QString> m_typeNames;
    QHash<QString, int> m_colorNums;
    QHash<QString, QString> m_kindShown;
    QString m_zeroSum;
    QDate m_lastDate;
    QString m_lastDateText;
};

// Texts of cells colMark .. colBalance (index 0 is colMark).
using MainRowTextArray = std::array<QString, colBalance - colMark + 1>;

// The texts of one row (the mark's is empty); balance is the running balance down to this row.
MainRowTextArray mainRowTexts(const lineRecord& line, AgorotSum balance, RowTextCache& cache,
                              const MainRowContext& ctx);
// The colours and bold of one row's cells, their texts left empty.
MainRowCellArray mainRowLook(const lineRecord& line, AgorotSum balance, RowTextCache& cache,
                             const MainRowContext& ctx);

// The cells of one row: its texts and its look.
MainRowCellArray mainRowCells(const lineRecord& line, AgorotSum balance,
                              const ClassificationModel& model, const MainRowContext& ctx);
MainRowCellArray mainRowCells(const lineRecord& line, AgorotSum balance, RowTextCache& cache,
                              const MainRowContext& ctx);

} // namespace model