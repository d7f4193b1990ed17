#pragma once
// Match proposals between the open bank rows and the open cash-flow lines: five passes of
// decreasing strictness over a snapshot of both grids as they are shown.
//
//   pass  quality  bank reference  dates          amounts               references
//   1     0        not blank       within window  both equal            last n of line's = bank's
//   2     1        any             same day       both equal            line's or bank's blank
//   3     2        not blank       within window  same side (out is 0)  last n of line's = bank's
//   4     3        not blank       within window  both equal            line's blank
//   5     4        any             same day       both equal            neither blank, last n differ
//
// The bank reference is the last n characters of the bank row's reference; the line's reference
// is compared on its last n characters and is "blank" when empty after trimming blanks (spaces:
// a tab or another space character is part of the reference). Each bank row is
// walked in grid order, each pass; for one bank row the lines are walked in grid order and the
// walk stops at the first line dated after the window (the cash-flow grid is in date order). The
// first line that meets the pass's condition wins, and both rows then take no further part.
// Rows marked "v", hidden lines, bank rows after the target date, rows reserved by accepted
// proposals and rejected pairs never make a proposal.
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <limits>
#include <optional>

namespace coordination {

// One grid row as shown: its date as a day number (QDate::toJulianDay), its reference text, its
// two amounts in cents, its "v" mark and whether it is hidden.
struct MatchRow {
    int gridRow = 0;
    qint64 day = 0;
    QString confirm;
    qint64 inCents = 0;
    qint64 outCents = 0;
    bool coordinated = false;
    bool hidden = false;
};

// The rows below each grid's red line, in grid order.
struct MatchSnapshot {
    QVector<MatchRow> main;
    QVector<MatchRow> bank;
    // Bank rows dated after it take no part.
    qint64 targetDay = std::numeric_limits<qint64>::max();
};

struct MatchSettings {
    int nDigits = 4;      // trailing characters of the references compared
    int maxDayDiff = 30;  // half-width of the date window in days
};

// A proposal: quality 0 (best) to 4, the row of the line in msfgMain and of the bank row in
// msfgBank. Its text is "quality mainRow bankRow".
struct MatchProposal {
    int quality = 0;
    int mainRow = 0;
    int bankRow = 0;

    QString text() const;
    static std::optional<MatchProposal> fromText(const QString& text);
    bool operator==(const MatchProposal&) const = default;
};

struct MatchPair {
    int mainRow = 0;
    int bankRow = 0;
    bool operator==(const MatchPair&) const = default;
};
inline size_t qHash(const MatchPair& p, size_t seed = 0)
{
    return ::qHash((quint64(quint32(p.mainRow)) << 32) | quint32(p.bankRow), seed);
}

// What earlier decisions take out of a run: the rows of accepted proposals and the rejected pairs.
struct MatchExclusions {
    QSet<int> mainRows;
    QSet<int> bankRows;
    QSet<MatchPair> rejected;
};

// A trace of the walk for people (the match log); one call per line.
using MatchLogSink = std::function<void(const QString& line)>;

// The last n characters of a reference (the whole text when it is shorter).
QString referenceTail(const QString& reference, int n);
// Empty, or nothing but blanks (U+0020).
bool isBlankReference(const QString& reference);

// The proposals of one run in the order found. A bank row's window is found by a binary search
// and, in the passes that need a reference, only the lines that can meet it are visited.
QVector<MatchProposal> proposeMatches(const MatchSnapshot& snapshot, const MatchSettings& settings,
                                      const MatchExclusions& exclusions = {},
                                      const MatchLogSink& log = {});

} // namespace coordination
