/*
 * Converts kinds, sums and entries between the text forms the program uses, without keeping any
 * state. FormatSum and sumFromText share sumLocale, so a sum written by one can be read back by
 * the other.
 */
#include "maingrid/Formats.h"

#include "startup/Trace.h"

#include <QLocale>

#include <cmath>

namespace maingrid {

// The sign changes ends: "+12" becomes "12+" and "12+" becomes "+12", so a second call undoes the
// first for text with one sign.
QString FormatKind(const QString& kind)
{
    globals::TracedProc p(QStringLiteral("FormatKind"));
    if (kind.isEmpty())
        return kind;
    const QChar first = kind.front();
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        return kind.mid(1) + first;
    const QChar last = kind.back();
    if (last == QLatin1Char('+') || last == QLatin1Char('-'))
        return last + kind.left(kind.size() - 1);
    return kind;
}

static QLocale sumLocale()
{
    QLocale loc; // the system's separators
    loc.setNumberOptions(QLocale::DefaultNumberOptions); // the C locale omits grouping otherwise
    return loc;
}

// The sign goes behind the number: -1234.5 gives "1,234.50-" where the system groups with commas.
QString FormatSum(double amount)
{
    globals::TracedProc p(QStringLiteral("FormatSum"));
    const double rounded = std::round(std::fabs(amount) * 100.0) / 100.0;
    QString text = sumLocale().toString(rounded, 'f', 2);
    if (amount < 0)
        text += QLatin1Char('-');
    return text;
}

// Takes a minus at either end, so "5-" and "-5" both give -5, but "-5-" fails because a sign is
// left over. Failure returns 0, and only ok tells that from a real zero.
double sumFromText(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.endsWith(QLatin1Char('-'))) {
        negative = true;
        t.chop(1);
    } else if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    t = t.trimmed();
    const QLocale loc = sumLocale();
    bool good = false;
    double v = 0;
    if (!t.isEmpty() && !t.startsWith(QLatin1Char('-')) && !t.startsWith(QLatin1Char('+'))) {
        v = loc.toDouble(t, &good);
        // Text the system's locale refuses gets a second try with a point as the decimal sign.
        if (!good) {
            v = QLocale::c().toDouble(t, &good);
        }
    }
    if (ok)
        *ok = good;
    if (!good)
        return 0;
    return negative ? -v : v;
}

QString fixString(const QString& text)
{
    globals::TracedProc p(QStringLiteral("fixString"));
    QString result = text;
    result.replace(QLatin1Char('\''), QLatin1Char('`'));
    p.log(QStringLiteral("changed: -->") + text + QStringLiteral("<-- to: -->") + result
          + QStringLiteral("<--"));
    return result;
}

// Keeps what stands before the first parenthesis: "Rent (x)" gives "Rent".
QString TrimType(const QString& entry)
{
    globals::TracedProc p(QStringLiteral("TrimType"));
    p.log(QStringLiteral("inputStr: -->") + entry + QStringLiteral("<--"));
    const qsizetype paren = entry.indexOf(QLatin1Char('('));
    const QString result = (paren < 0 ? entry : entry.left(paren)).trimmed();
    p.log(QStringLiteral("TrimType: -->") + result + QStringLiteral("<--"));
    return result;
}

QString TrimColor(const QString& entry)
{
    globals::TracedProc p(QStringLiteral("TrimColor"));
    p.log(QStringLiteral("inputStr: -->") + entry + QStringLiteral("<--"));
    return entry.trimmed();
}

QString TrimJump(const QString& entry)
{
    globals::TracedProc p(QStringLiteral("TrimJump"));
    p.log(QStringLiteral("inputStr: -->") + entry + QStringLiteral("<--"));
    return entry.trimmed();
}

} // namespace maingrid
