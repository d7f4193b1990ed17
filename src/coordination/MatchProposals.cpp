/*
 * Pairs lines of the main grid with bank rows in five passes and returns each pair with its pass,
 * counted from 0, as its quality. proposeMatches first indexes the lines by date and by reference
 * ending, then runs the passes in order, asking meetsPassCondition about each line it visits. The
 * passes share the marks of taken rows, so a pair made in an earlier pass withholds both its rows
 * from the later ones. A proposal can also be written as a short text and read back from it.
 */
#include "coordination/MatchProposals.h"

#include "coordination/MatchPasses.h"
#include "model/Formats.h"
#include "model/MainRowCells.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace coordination {

// The order quality, main row, bank row is what fromText expects: quality 0, main row 12 and bank
// row 7 give "0 12 7".
QString MatchProposal::text() const
{
    return QString::number(quality) + QLatin1Char(' ') + QString::number(mainRow)
           + QLatin1Char(' ') + QString::number(bankRow);
}

// Gives nothing unless the text has exactly three numbers parted by single spaces; a doubled space
// yields an empty fourth part and fails. Quality must be 0 to 4, one value per pass, and the grid
// rows start at 1.
std::optional<MatchProposal> MatchProposal::fromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 3)
        return std::nullopt;
    bool ok[3] = {false, false, false};
    MatchProposal p{parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2] || p.quality < 0 || p.quality >= kMatchPasses || p.mainRow < 1
        || p.bankRow < 1)
        return std::nullopt;
    return p;
}

QString referenceTail(const QString& reference, int n)
{
    // A negative count would make right() return the whole reference, so it is raised to 0. Line
    // and bank references both go through here, which makes their results comparable with ==.
    return model::apostropheKey(reference.right(std::max(0, n)));
}

bool isBlankReference(const QString& reference)
{
    // An empty reference counts as blank too, since all_of is true for an empty range.
    return std::all_of(reference.begin(), reference.end(),
                       [](QChar c) { return c == QLatin1Char(' '); });
}

bool meetsPassCondition(int pass, const MatchRow& line, const QString& lineTail,
                        const MatchRow& bank, const QString& bankReference)
{
    const bool sameAmounts = line.inCents == bank.inCents && line.outCents == bank.outCents;
    switch (pass) {
    case 1:
        return sameAmounts && lineTail == bankReference;
    case 2:
        return sameAmounts && (isBlankReference(line.confirm) || isBlankReference(bankReference));
    case 3:
        // The amounts themselves may differ here; the two rows need only agree on whether they
        // have an outgoing amount.
        return (line.outCents == 0) == (bank.outCents == 0)
               && lineTail == bankReference;
    case 4:
        // Only the line is tested for a blank reference; proposeMatches has already skipped bank
        // rows without one in this pass.
        return sameAmounts && isBlankReference(line.confirm);
    case 5:
        return sameAmounts && !isBlankReference(line.confirm) && !isBlankReference(bankReference)
               && lineTail != bankReference;
    default:
        return false;
    }
}

bool isWindowedPass(int pass)
{
    return pass == 1 || pass == 3 || pass == 4;
}

namespace {

QString dayText(qint64 day)
{
    return model::shortDateText(QDate::fromJulianDay(day));
}

QString cents(qint64 c)
{
    return QString::number(double(c) / 100.0, 'f', 2);
}

// Indexed by pass - 1, so a further pass needs its own text here as well as a case in
// meetsPassCondition.
const char* const kPassEnds[kMatchPasses] = {"end of 1st bank loop", "end of 2nd bank loop",
                                             "end of 3rd bank loop", "end of 4th bank loop",
                                             "end of 5th bank loop"};

} // namespace

// The choice is greedy: a bank row takes the first line in grid order that fits, and the pair is
// not reconsidered for a better one later. The result is therefore ordered by quality, then by the
// bank rows' order in the snapshot.
QVector<MatchProposal> proposeMatches(const MatchSnapshot& s, const MatchSettings& settings,
                                      const MatchExclusions& exclusions, const MatchLogSink& log)
{
    const int nMain = int(s.main.size());
    // The walk of one bank row stops at the first line dated after its window, whatever the
    // order of the lines: that is the first line where the running maximum of the dates passes
    // the window's end. The first line that can lie in the window is the first where it reaches
    // the window's start. On lines in date order the running maximum is the date itself.
    std::vector<qint64> runningMax(nMain);
    std::vector<QString> tails(nMain);
    std::vector<char> mainTaken(nMain, 0);
    for (int i = 0; i < nMain; ++i) {
        runningMax[i] = i == 0 ? s.main[i].day : std::max(runningMax[i - 1], s.main[i].day);
        tails[i] = referenceTail(s.main[i].confirm, settings.nDigits);
        // The exclusions name grid rows, while the marks and indexes here go by position in the
        // snapshot; the two must not be mixed.
        mainTaken[i] = exclusions.mainRows.contains(s.main[i].gridRow);
    }
    // The lines that can meet a windowed pass's condition: those whose reference ends in the
    // bank reference (passes 1 and 3) and those without a reference (pass 4), each in grid
    // order. A bank row's walk visits only these, within the window's bounds.
    QHash<QString, std::vector<int>> byTail;
    std::vector<int> blankLines;
    for (int i = 0; i < nMain; ++i) {
        // Positions are added in ascending order, which the binary search in these lists relies
        // on.
        byTail[tails[i]].push_back(i);
        if (isBlankReference(s.main[i].confirm))
            blankLines.push_back(i);
    }
    const std::vector<int> noLines;
    std::vector<char> bankTaken(s.bank.size(), 0);
    for (int j = 0; j < s.bank.size(); ++j)
        bankTaken[j] = exclusions.bankRows.contains(s.bank[j].gridRow);

    QVector<MatchProposal> out;
    for (int pass = 1; pass <= kMatchPasses; ++pass) {
        const QString passDigit = QString::number(pass);
        const QString passRule = log ? QStringLiteral("--- ") + passDigit + QLatin1Char(' ')
                                           + QString(48, QLatin1Char('-'))
                                     : QString();
        if (log) {
            QStringList digits;
            for (int k = 0; k < 33; ++k)
                digits << passDigit;
            log(QStringLiteral("=== ") + digits.join(QLatin1Char(' ')) + QStringLiteral(" ==="));
        }
        for (int j = 0; j < s.bank.size(); ++j) {
            const MatchRow& b = s.bank[j];
            if (log) {
                log(QStringLiteral("iBank=") + QString::number(b.gridRow));
                log(QStringLiteral("date is ") + dayText(b.day));
            }
            if (b.coordinated || b.day > s.targetDay) {
                if (log)
                    log(QStringLiteral("bank row has V or late date"));
                continue;
            }
            if (bankTaken[j]) {
                if (log)
                    log(QStringLiteral("bank row is taken"));
                continue;
            }
            const QString bankRef = referenceTail(b.confirm, settings.nDigits);
            const bool windowed = isWindowedPass(pass);
            const qint64 first = windowed ? b.day - settings.maxDayDiff : b.day;
            const qint64 last = windowed ? b.day + settings.maxDayDiff : b.day;
            if (log) {
                log(QStringLiteral("bankMinDate=") + dayText(first));
                log(QStringLiteral("bankMaxDate=") + dayText(last));
                log(QStringLiteral("bankConfirm: -->") + bankRef + QStringLiteral("<--"));
                log(QStringLiteral("bankIn=") + cents(b.inCents));
                log(QStringLiteral("bankOut=") + cents(b.outCents));
            }
            // Without this skip, a bank row lacking a reference could pair in pass 1 with a line
            // that lacks one too, on amounts alone and at the best quality.
            if (windowed && isBlankReference(bankRef))
                continue;
            // With lines dated 10, 14, 12, 16, a bank row of day 14 and a maxDayDiff of 1, the
            // window is 13 to 15 and the running maximum 10, 14, 14, 16. That gives from = 1 and
            // to = 3, so the lines dated 14 and 12 are in range.
            const int from = int(std::lower_bound(runningMax.begin(), runningMax.end(), first)
                                 - runningMax.begin());
            const int to = int(std::upper_bound(runningMax.begin() + from, runningMax.end(), last)
                               - runningMax.begin());
            const std::vector<int>* candidates = nullptr;
            if (pass == 1 || pass == 3) {
                const auto it = byTail.constFind(bankRef);
                // The pointer into the hash stays valid because byTail is not changed once the
                // passes begin.
                candidates = it == byTail.constEnd() ? &noLines : &*it;
            } else if (pass == 4) {
                candidates = &blankLines;
            }
            // Passes 2 and 5 walk the lines from..to themselves; the others their candidates
            // in that range.
            auto k = candidates ? std::lower_bound(candidates->begin(), candidates->end(), from)
                                : noLines.end();
            for (int i = from; i < to; ++i) {
                if (candidates) {
                    if (k == candidates->end() || *k >= to)
                        break;
                    // The loop's own step is overridden here: i jumps to the next candidate, and
                    // the check above ends the walk when none is left before to.
                    i = *k++;
                }
                const MatchRow& m = s.main[i];
                if (log) {
                    log(passRule);
                    log(QStringLiteral("iMain=") + QString::number(m.gridRow));
                    log(QStringLiteral("date is ") + dayText(m.day));
                }
                if (mainTaken[i]) {
                    if (log)
                        log(QStringLiteral("main row is taken"));
                    continue;
                }
                // A rejected pair bars only this combination; both rows may still be proposed with
                // others.
                if (!exclusions.rejected.isEmpty()
                    && exclusions.rejected.contains({m.gridRow, b.gridRow})) {
                    if (log)
                        log(QStringLiteral("pair is rejected"));
                    continue;
                }
                // The range can hold lines dated before the window when the grid is out of date
                // order, such as day 12 in the example above, so the start is checked again for
                // each line. The end needs no such check, as the running maximum is never below a
                // line's own date.
                if (m.coordinated || m.hidden || m.day < first)
                    continue;
                if (log) {
                    log(QStringLiteral("main confirm: -->") + tails[i] + QStringLiteral("<--"));
                    log(QStringLiteral("in=") + cents(m.inCents));
                    log(QStringLiteral("out=") + cents(m.outCents));
                }
                // For lines found through byTail or blankLines the reference part already holds,
                // so only the amounts can fail here.
                if (!meetsPassCondition(pass, m, tails[i], b, bankRef)) {
                    if (log)
                        log(QStringLiteral("rows don't match"));
                    continue;
                }
                if (log)
                    log(QStringLiteral("want to add pair ") + QString::number(m.gridRow)
                        + QLatin1Char(',') + QString::number(b.gridRow));
                out.push_back({pass - 1, m.gridRow, b.gridRow});
                // Both marks are needed: the line's keeps later bank rows from taking it, and the
                // bank row's makes the following passes skip it. Leaving the walk then limits the
                // bank row to one proposal.
                mainTaken[i] = 1;
                bankTaken[j] = 1;
                break;
            }
            if (log)
                log(QStringLiteral("end of main loop"));
        }
        if (log)
            log(QString::fromLatin1(kPassEnds[pass - 1]));
    }
    return out;
}

} // namespace coordination
