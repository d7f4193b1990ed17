#include "model/ResetLinePlacement.h"

#include <algorithm>

namespace model {

bool ResetLinePlacement::onRecord(const QDate& date, bool hasMarker, const QString& id,
                                  int keptSoFar)
{
    if (m_zeeFound && m_iRowAboveRed == -1 && date > m_ipusDate)
        m_iRowAboveRed = keptSoFar;
    if (!hasMarker)
        return false;
    const bool further = m_zeeFound;
    if (further)
        ++m_extra;
    m_ipusDate = date;
    m_idWithZee = id;
    m_zeeFound = true;
    return further;
}

int ResetLinePlacement::finish(int nKept)
{
    if (!m_zeeFound || nKept <= 0) {
        m_iRowAboveRed = -1;
        return -1;
    }
    if (m_iRowAboveRed == -1)
        m_iRowAboveRed = nKept;
    // A marker line that was itself deleted (unknown kind) before any kept line leaves no row
    // above the next date: the first line then takes the marker rather than the heading row.
    m_iRowAboveRed = std::clamp(m_iRowAboveRed, 1, nKept);
    return m_iRowAboveRed;
}

} // namespace model