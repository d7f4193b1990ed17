#pragma once
// The marks and links of the coordination screen: which bank rows are marked, which lines and
// bank rows were coordinated together. The grids' colours follow this state; nothing reads a
// mark back from a cell colour.
#include <QList>
#include <QVector>

namespace model {

// One link of the coordination screen: cash-flow line ids and msfgBank row numbers.
struct RowLink {
    QList<qint64> lineIds;
    QList<int> bankRows;
};

// Position (from 0) of the link that holds the line / the bank row; -1 when none does.
int linkOfLine(const QList<RowLink>& links, qint64 lineId);
int linkOfBankRow(const QList<RowLink>& links, int bankRow);

} // namespace model