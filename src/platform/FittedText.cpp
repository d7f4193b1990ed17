#include "platform/FittedText.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

constexpr QChar kEllipsis(0x2026);
constexpr QChar kLeftToRightMark(0x200E);
constexpr QChar kRightToLeftMark(0x200F);

enum class Kind { Latin, Hebrew, Number, Separator, Neutral };

Kind kindOf(QChar ch)
{
    switch (ch.direction()) {
    case QChar::DirL: case QChar::DirLRE: case QChar::DirLRO: case QChar::DirLRI:
        return Kind::Latin;
    case QChar::DirR: case QChar::DirAL: case QChar::DirRLE: case QChar::DirRLO: case QChar::DirRLI:
        return Kind::Hebrew;
    case QChar::DirEN: case QChar::DirAN:
        return Kind::Number;
    case QChar::DirES: case QChar::DirCS: case QChar::DirET:
        return Kind::Separator;
    default:
        return Kind::Neutral;
    }
}

// Whether the letter before position i is a Hebrew one (no letter before: nullopt).
std::optional<bool> hebrewLetterBefore(const QString& text, qsizetype i)
{
    for (qsizetype j = i - 1; j >= 0; --j) {
        const Kind k = kindOf(text[j]);
        if (k == Kind::Latin || k == Kind::Hebrew)
            return k == Kind::Hebrew;
    }
    return std::nullopt;
}

// A number takes the side of the letters around it: after a Latin letter it is part of the
// Latin run; else (after Hebrew, or with no letter before it) blanks beside it go with the
// paragraph's right-to-left flow.
bool numberGoesRightToLeft(const QString& text, qsizetype i)
{
    return hebrewLetterBefore(text, i).value_or(true);
}

bool isNumberAt(const QString& text, qsizetype i)
{
    if (i < 0 || i >= text.size())
        return false;
    const Kind k = kindOf(text[i]);
    // A separator between two digits ("1,000.50") belongs to the number.
    return k == Kind::Number
           || (k == Kind::Separator && i > 0 && i + 1 < text.size() && kindOf(text[i - 1]) == Kind::Number
               && kindOf(text[i + 1]) == Kind::Number);
}

// The direction a letter, number or blank at position j reads in, seen from a neutral beside
// it; nullopt for another neutral.
std::optional<bool> sideOf(const QString& text, qsizetype j)
{
    if (isNumberAt(text, j))
        return numberGoesRightToLeft(text, j);
    const Kind k = kindOf(text[j]);
    if (k == Kind::Latin || k == Kind::Hebrew)
        return k == Kind::Hebrew;
    return std::nullopt;
}

// Whether the character at `cut` is read from right to left where the whole text is drawn in a
// paragraph of direction `rtl`: the "…" that stands in for it goes the same way.
bool readsRightToLeftAt(const QString& text, qsizetype cut, bool rtl)
{
    if (cut >= text.size())
        return rtl;
    if (isNumberAt(text, cut))
        return false;   // cut inside a number: its digits read from left to right
    if (const auto side = sideOf(text, cut))
        return *side;
    std::optional<bool> before, after;
    for (qsizetype j = cut - 1; j >= 0 && !before; --j)
        before = sideOf(text, j);
    for (qsizetype j = cut + 1; j < text.size() && !after; ++j)
        after = sideOf(text, j);
    const bool b = before.value_or(rtl), a = after.value_or(rtl);
    return b == a ? b : rtl;
}

// The length of text's first `kept` characters without the blanks at their end: the "…" stands
// right after the last word kept.
qsizetype keptWithoutBlanks(const QString& text, qsizetype kept)
{
    qsizetype n = std::clamp<qsizetype>(kept, 0, text.size());
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return n;
}

} // namespace

QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar br : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028), QChar(0x2029)})
        line.replace(br, QLatin1Char(' '));
    return line;
}

bool cutReadsRightToLeft(const QString& text, qsizetype kept, Qt::LayoutDirection paragraph)
{
    return readsRightToLeftAt(text, keptWithoutBlanks(text, kept), paragraph == Qt::RightToLeft);
}

QString cutText(const QString& text, qsizetype kept, Qt::LayoutDirection paragraph)
{
    const QChar mark = cutReadsRightToLeft(text, kept, paragraph) ? kRightToLeftMark : kLeftToRightMark;
    return text.left(keptWithoutBlanks(text, kept)) + mark + kEllipsis + mark;
}

QString fittedText(const QString& text, const QFontMetrics& metrics, int room, Qt::LayoutDirection paragraph)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    // The longest beginning that fits with "…", cut between two characters as they are seen: a
    // letter with its accents or joiners, or a pair of surrogates, stays whole. Invisible marks,
    // overrides, embeddings and isolates take no room. The beginnings are measured from the short
    // ones up, so that a long text is not measured whole for each try.
    QList<qsizetype> stops;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = boundaries.toNextBoundary(); at > 0 && at < text.size(); at = boundaries.toNextBoundary())
        stops << at;
    const auto fits = [&](qsizetype i) { return metrics.horizontalAdvance(cutText(text, stops[i], paragraph)) <= room; };
    qsizetype lo = 0, hi = stops.size();   // stops before lo fit; the one at hi, if any, does not
    for (qsizetype step = 8; lo < hi; step *= 2) {
        const qsizetype i = std::min(lo + step, hi) - 1;
        if (!fits(i)) {
            hi = i;
            break;
        }
        lo = i + 1;
    }
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (fits(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return cutText(text, lo > 0 ? stops[lo - 1] : 0, paragraph);
}

QString withoutMarks(QString text)
{
    text.remove(kLeftToRightMark);
    text.remove(kRightToLeftMark);
    return text;
}

} // namespace platform
