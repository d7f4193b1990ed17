#pragma once
// Where the reset line belongs, decided while the lines are read in the standard line order.
// The file's marker line gives the reset date; the red line falls under the last line, in line
// order, dated on or before that date; that line is the one that must carry the marker.
#include <QDate>
#include <QString>

namespace model {

inline const QString ZEE_STRING = QStringLiteral("ZZZZZZZZZZ");

class ResetLinePlacement {
public:
    // One record of the lines query, in query order, before its kind is tested. keptSoFar is
    // the number of lines kept in memory before this record (records deleted for an unknown
    // kind do not count). Returns true when this record is a further marker line.
    bool onRecord(const QDate& date, bool hasMarker, const QString& id, int keptSoFar);

    // After the last record: nKept lines were kept. Returns the grid row (1 .. nKept) of the
    // line under which the red line lies and which must carry the marker, or -1 when no marker
    // line was met or no line was kept.
    int finish(int nKept);

    bool zeeFound() const { return m_zeeFound; }
    int extraMarkers() const { return m_extra; }
    QDate ipusDate() const { return m_ipusDate; }          // date of the (last) marker line read
    QString idWithFoundZee() const { return m_idWithZee; }
    int iRowAboveRed() const { return m_iRowAboveRed; }

private:
    bool m_zeeFound = false;
    int m_extra = 0;
    QDate m_ipusDate;
    QString m_idWithZee;
    int m_iRowAboveRed = -1;
};

} // namespace model