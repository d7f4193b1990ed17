#pragma once
// The cells of one data row of the cash-flow grid: texts, back and text colours and bold, as
// the loading writes them. Plain data; the loader copies them into msfgMain.
#include "maingrid/ClassificationModel.h"
#include "maingrid/GridSetup.h"
#include "maingrid/LineRecord.h"

#include <QColor>
#include <QString>

#include <array>

namespace maingrid {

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
    qint32 balancingLineID = -1;
    double theCredit = 0;
    bool isPainted = false;
};

// The date as the grid shows it (day/month/four-digit year); empty for emptyDate.
QString shortDateText(const QDate& d);

// The cells of one row; balance is the running balance down to this row.
MainRowCellArray mainRowCells(const lineRecord& line, double balance,
                              const ClassificationModel& model, const MainRowContext& ctx);

} // namespace maingrid
