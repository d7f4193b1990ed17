#include "maingrid/Formats.h"

#include <QLocale>

#include <cmath>

namespace maingrid {

QString FormatKind(const QString& kind)
{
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

QString FormatSum(double amount)
{
    const double rounded = std::round(std::fabs(amount) * 100.0) / 100.0;
    QString text = sumLocale().toString(rounded, 'f', 2);
    if (amount < 0)
        text += QLatin1Char('-');
    return text;
}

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
    QString result = text;
    result.replace(QLatin1Char('\''), QLatin1Char('`'));
    return result;
}

QString TrimType(const QString& entry)
{
    const qsizetype paren = entry.indexOf(QLatin1Char('('));
    return (paren < 0 ? entry : entry.left(paren)).trimmed();
}

QString TrimColor(const QString& entry)
{
    return entry.trimmed();
}

QString TrimJump(const QString& entry)
{
    return entry.trimmed();
}

} // namespace maingrid
