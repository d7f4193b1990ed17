/*
 * Linear searches over the links; when several hold the same id or row, the first in the list
 * wins.
 */
#include "model/RowLinks.h"

namespace model {

int linkOfLine(const QList<RowLink>& links, qint64 lineId)
{
    for (int i = 0; i < links.size(); ++i)
        if (links[i].lineIds.contains(lineId))
            return i;
    return -1;
}

int linkOfBankRow(const QList<RowLink>& links, int bankRow)
{
    for (int i = 0; i < links.size(); ++i)
        if (links[i].bankRows.contains(bankRow))
            return i;
    return -1;
}

} // namespace model
