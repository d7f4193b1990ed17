/*
 * Holds the bank codes and names as two lists built on first use, and chooses black or white text
 * for a background by comparing contrast ratios computed from relative luminance.
 */
#include "model/DisplayConstants.h"

#include <algorithm>
#include <cmath>

namespace model::display {

const QStringList& bankCodes()
{
    // The order is the bank number, shared with bankNames: an entry added or moved here needs the
    // same change there.
    static const QStringList codes = {
        QStringLiteral("poalim"),   QStringLiteral("leumi"),     QStringLiteral("discount"),
        QStringLiteral("mercantile"), QStringLiteral("mizrahi"), QStringLiteral("beinleumi"),
        QStringLiteral("otsar"),    QStringLiteral("igud"),      QStringLiteral("massad"),
        QStringLiteral("arab"),     QStringLiteral("poalimBusinesses"), QStringLiteral("yahav"),
    };
    return codes;
}

const QStringList& bankNames()
{
    static const QStringList names = {
        QStringLiteral("פועלים"),     QStringLiteral("לאומי"),       QStringLiteral("דיסקונט"),
        QStringLiteral("מרכנתיל"),    QStringLiteral("מזרחי"),       QStringLiteral("בינלאומי"),
        QStringLiteral("אוצר החייל"), QStringLiteral("אגוד"),        QStringLiteral("מסד"),
        QStringLiteral("ערבי ישראלי"), QStringLiteral("פועלים באינטרנט לעסקים"), QStringLiteral("יהב"),
    };
    return names;
}

namespace {

double relativeLuminance(const QColor& c)
{
    // Undoes the sRGB curve, as luminance weights apply to linear light.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textColorOn(const QColor& back)
{
    // Equal contrast goes to white. On mid grey (128, 128, 128) white reaches about 3.9 and black
    // about 5.3, so the text is black.
    return contrastRatio(back, Qt::white) >= contrastRatio(back, Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace model::display
