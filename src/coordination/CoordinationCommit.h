#pragma once
// The end of a completed coordination, on the open file: the working copy takes the reset
// marker at its new place (and the rounding line of one agora, when the balances differ by it),
// the lines table is kept as its backup (model::kBackupLines), and the lines table's rows are replaced by the working
// copy's rows. One transaction: if any statement fails, or the process dies on the way, the file
// holds the lines table as it was.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class Connection;
}

namespace coordination {

// The line of one agora that closes the final difference d (bank minus cash flow).
struct RoundingLine {
    QDate date;          // the new reset date
    bool income = true;  // d positive
};

struct CommitPlan {
    // The line to carry the reset marker after the commit (every other line loses it); 0 keeps
    // the marker where it is. With a rounding line the marker goes to the last line, in the line
    // order, dated on or before the rounding line's date.
    qint64 newResetId = 0;
    std::optional<RoundingLine> rounding;
    // The lines table's fingerprint when the working copy was made (model::linesFingerprint):
    // lines changed since by another program are kept, and the commit writes nothing (a DbError
    // of LinesChangedElsewhere). Empty: not checked.
    QByteArray linesAsCopied;
};

inline const QString kRoundingDetail = QStringLiteral("עיגול אגורות מול היתרה בבנק");

// Runs the commit; throws platform::DbError after rolling back. beforeStatement, when set, is
// called with the statement's number (from 1) just before each statement of the commit.
void commitWorkingCopy(platform::Connection& cn, const CommitPlan& plan,
                       const std::function<void(int statement)>& beforeStatement = {});

} // namespace coordination
