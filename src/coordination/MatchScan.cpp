/*
 * Pairs bank rows with lines by brute force, pass by pass from the strictest. Two flag arrays,
 * indexed by position in the snapshot, carry the reserved rows from one pass to the next, so a
 * pair found early takes both its rows out of the later passes.
 */
#include "coordination/MatchScan.h"

#include "coordination/MatchPasses.h"

namespace coordination {

namespace {

bool isPairRejected(const QStringList& rejected, int iMain, int iBank)
{
    // Dropping two characters leaves the pair only while the quality is a single digit: "2 17 40"
    // becomes "17 40", which matches line row 17 and bank row 40.
    const QString pair = QString::number(iMain) + QLatin1Char(' ') + QString::number(iBank);
    for (const QString& item : rejected)
        if (item.mid(2) == pair)
            return true;
    return false;
}

} // namespace

QVector<MatchProposal> scanMatchProposals(const MatchSnapshot& s, const MatchSettings& settings,
                                          const QVector<MatchProposal>& accepted,
                                          const QStringList& rejected)
{
    QVector<bool> mainFlags(s.main.size(), false);
    QVector<bool> bankFlags(s.bank.size(), false);
    // Proposals hold grid rows, not snapshot positions, so each is looked up; a row absent from
    // the snapshot reserves nothing.
    for (const MatchProposal& p : accepted) {
        for (int i = 0; i < s.main.size(); ++i)
            if (s.main[i].gridRow == p.mainRow)
                mainFlags[i] = true;
        for (int j = 0; j < s.bank.size(); ++j)
            if (s.bank[j].gridRow == p.bankRow)
                bankFlags[j] = true;
    }
    QVector<MatchProposal> out;
    for (int pass = 1; pass <= kMatchPasses; ++pass) {
        for (int j = 0; j < s.bank.size(); ++j) {
            const MatchRow& b = s.bank[j];
            if (b.coordinated || b.day > s.targetDay || bankFlags[j])
                continue;
            const QString bankRef = referenceTail(b.confirm, settings.nDigits);
            qint64 minDay = b.day;
            qint64 maxDay = b.day;
            if (isWindowedPass(pass)) {
                if (isBlankReference(bankRef))
                    continue;
                // Both ends are included: day 100 with a difference of 30 admits days 70 to 130.
                minDay = b.day - settings.maxDayDiff;
                maxDay = b.day + settings.maxDayDiff;
            }
            for (int i = 0; i < s.main.size(); ++i) {
                const MatchRow& m = s.main[i];
                // Tested before the other skips, so even a hidden or reserved line past the window
                // ends the walk; this relies on lines in date order.
                if (m.day > maxDay)
                    break;
                if (mainFlags[i] || isPairRejected(rejected, m.gridRow, b.gridRow))
                    continue;
                if (m.coordinated || m.hidden || m.day < minDay)
                    continue;
                if (!meetsPassCondition(pass, m, referenceTail(m.confirm, settings.nDigits), b,
                                        bankRef))
                    continue;
                out.push_back({pass - 1, m.gridRow, b.gridRow});
                mainFlags[i] = true;
                bankFlags[j] = true;
                break;
            }
        }
    }
    return out;
}

} // namespace coordination
