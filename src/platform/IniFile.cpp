#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace platform::ini {

namespace {

struct Lines {
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

Lines load(const QString& file)
{
    Lines out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.contains(QStringLiteral("\r\n")))
        out.eol = QStringLiteral("\r\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (!text.isEmpty() || f.size() > 0)
        out.lines = text.split(QLatin1Char('\n'));
    return out;
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const int close = t.indexOf(QLatin1Char(']'));
    const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The key of a "key=value" line (trimmed), or a null string.
QString keyOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return QString();
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QString();
    return t.left(eq).trimmed();
}

QString valueOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    QString v = line.mid(eq + 1).trimmed();
    if (v.size() >= 2
        && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''))))) {
        v = v.mid(1, v.size() - 2);
    }
    return v;
}

// Index of the first "[section]" line, or -1.
int findSection(const QStringList& lines, const QString& section)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString s = sectionOf(lines.at(i));
        if (!s.isNull() && sameName(s, section))
            return i;
    }
    return -1;
}

// One past the last line of the section that starts at `start`.
int sectionEnd(const QStringList& lines, int start)
{
    int i = start + 1;
    while (i < lines.size() && sectionOf(lines.at(i)).isNull())
        ++i;
    return i;
}

int findKey(const QStringList& lines, int start, int end, const QString& key)
{
    for (int i = start + 1; i < end; ++i) {
        const QString k = keyOf(lines.at(i));
        if (!k.isNull() && sameName(k, key))
            return i;
    }
    return -1;
}

} // namespace

QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    const Lines l = load(file);
    const int s = findSection(l.lines, section);
    if (s < 0)
        return defaultValue;
    const int k = findKey(l.lines, s, sectionEnd(l.lines, s), key);
    if (k < 0)
        return defaultValue;
    return valueOf(l.lines.at(k));
}

int readInt(const QString& file, const QString& section, const QString& key, int defaultValue)
{
    const QString v = readString(file, section, key, QString()).trimmed();
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : defaultValue;
}

bool writeString(const QString& file, const QString& section, const QString& key,
                 const QString& value)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = key.trimmed() + QLatin1Char('=') + v;

    Lines l = load(file);
    const int s = findSection(l.lines, section);
    if (s < 0) {
        if (!l.lines.isEmpty() && !l.lines.last().trimmed().isEmpty())
            l.lines << QString();
        l.lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << entry;
    } else {
        const int end = sectionEnd(l.lines, s);
        const int k = findKey(l.lines, s, end, key);
        if (k >= 0) {
            l.lines[k] = entry;
        } else {
            // after the section's last non-blank line, before the blank lines that separate it
            int at = end;
            while (at - 1 > s && l.lines.at(at - 1).trimmed().isEmpty())
                --at;
            l.lines.insert(at, entry);
        }
    }

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = (l.lines.join(l.eol) + l.eol).toUtf8();
    if (out.write(data) != data.size())
        return false;
    return out.commit();
}

bool writeInt(const QString& file, const QString& section, const QString& key, int value)
{
    return writeString(file, section, key, QString::number(value));
}

} // namespace platform::ini
