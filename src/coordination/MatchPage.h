#pragma once
// The match page: each proposal's cash-flow line above its bank row, coloured by quality, with
// accept and reject pictures. The page changes its own look on a click and reports the decision
// through the page-event forwarder ("<proposal> accepted|rejected|open" in theID); the program
// keeps the decisions. Every text from the file or the bank is HTML-escaped, and the page loads
// nothing but the program folder's pictures.
#include "coordination/MatchProposals.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace coordination {

enum class MatchDecision { Open, Accepted, Rejected };

struct MatchPageContent {
    QVector<MatchProposal> proposals;
    int k = 0;   // proposals after the k-th are accepted ones carried over
    // Per proposal: the texts of the line's and of the bank row's cells, kind to expense.
    QVector<QStringList> lineCells;
    QVector<QStringList> bankCells;
    QStringList headers;        // msfgMain's column headings, kind to expense
    QVector<int> columnTwips;   // msfgMain's column widths, kind to expense
    QString imagesUrl;          // the program folder's images, a URL ending in "/"
    bool showAll = false;
};

QString matchPageHtml(const MatchPageContent& content);

// The proposal (1-based) and decision that the page reported; none when the text is not one the
// page writes or the proposal is out of range.
std::optional<std::pair<int, MatchDecision>> parseMatchPageEvent(const QString& value, int count);

// The script that shows (or hides again) the rows of the decided proposals (1-based).
QString showDecidedScript(bool showAll, const QVector<int>& decided);

// The browser's size in twips for the page: wide enough for every column, tall enough for up to
// nine proposals.
struct MatchBrowserSize {
    int width = 0;
    int height = 0;
};
MatchBrowserSize matchBrowserSize(const QVector<int>& columnTwips, int proposals);

} // namespace coordination
