#include "platform/FileNameDirection.h"

#include <QList>

namespace platform {

namespace {

// The name without the folders before it and without its extension (the part after its last
// point, when that part is a word: no blank in it).
QStringView nameWithoutExtension(const QString& name)
{
    QStringView rest(name);
    if (const qsizetype slash = rest.lastIndexOf(QLatin1Char('/')); slash >= 0)
        rest = rest.mid(slash + 1);
    if (const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
        dot > 0 && !rest.mid(dot + 1).contains(QLatin1Char(' ')))
        rest = rest.left(dot);
    return rest;
}

bool isRightToLeftLetter(char32_t c)
{
    return QChar::direction(c) == QChar::DirR || QChar::direction(c) == QChar::DirAL;
}

} // namespace

Qt::LayoutDirection fileNameDirection(const QString& name)
{
    int rightToLeft = 0, leftToRight = 0;
    Qt::LayoutDirection first = Qt::LeftToRight;
    // by code point: a character beyond the first 65536 is one, not its two halves
    for (const char32_t c : nameWithoutExtension(name).toUcs4()) {
        const bool rtl = isRightToLeftLetter(c);
        if (!rtl && QChar::direction(c) != QChar::DirL)
            continue;
        if (rightToLeft + leftToRight == 0)
            first = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        ++(rtl ? rightToLeft : leftToRight);
    }
    if (rightToLeft != leftToRight)
        return rightToLeft > leftToRight ? Qt::RightToLeft : Qt::LeftToRight;
    return first;
}

QString fileNameText(const QString& name)
{
    if (name.isEmpty())
        return name;
    const QChar isolate(fileNameDirection(name) == Qt::RightToLeft ? 0x2067 : 0x2066);   // RLI : LRI
    return isolate + name + QChar(0x2069);                                                 // PDI
}

} // namespace platform
