#include "platform/FittedText.h"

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

} // namespace

QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar br : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028), QChar(0x2029)})
        line.replace(br, QLatin1Char(' '));
    return line;
}

QString fittedText(const QString& text, const QFontMetrics& metrics, int room, Qt::LayoutDirection paragraph)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    // The longest beginning that fits with "…" (the marks take no room).
    QString kept = metrics.elidedText(text, Qt::ElideRight, std::max(0, room));
    if (kept.endsWith(kEllipsis))
        kept.chop(1);
    if (!text.startsWith(kept))
        kept.clear();
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);   // "…" right after the last word kept
    const bool rtl = readsRightToLeftAt(text, kept.size(), paragraph == Qt::RightToLeft);
    const QChar mark = rtl ? kRightToLeftMark : kLeftToRightMark;
    return kept + mark + kEllipsis + mark;
}

QString withoutMarks(QString text)
{
    text.remove(kLeftToRightMark);
    text.remove(kRightToLeftMark);
    return text;
}

} // namespace platform
