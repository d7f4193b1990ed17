#include "platform/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QStringList>

#include <functional>

namespace platform::ini {

namespace {

// The file's lines as they are on disk: each line's bytes, a line end's '\r' included, so that
// the lines this code does not write go back byte for byte whatever their encoding. Names are
// matched on a UTF-8 reading of a line.
struct Lines {
    QByteArray original;             // the whole file as read
    QByteArray bom;                  // a UTF-8 byte-order mark in front, kept
    QList<QByteArray> lines;
    bool crlf = false;               // the file's lines end with "\r\n"

    QString text(int i) const { return QString::fromUtf8(lines.at(i)); }
    // A line this code writes, ended the file's way.
    QByteArray newLine(const QString& t) const { return t.toUtf8() + (crlf ? "\r" : ""); }
    bool blank(int i) const { return lines.at(i).trimmed().isEmpty(); }
};

Lines load(const QString& file)
{
    Lines out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    out.original = f.readAll();
    QByteArray bytes = out.original;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.bom = bytes.left(3);
        bytes.remove(0, 3);
    }
    out.crlf = bytes.contains("\r\n");
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (!bytes.isEmpty() || !out.original.isEmpty())
        out.lines = bytes.split('\n');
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
int findSection(const Lines& lines, const QString& section)
{
    for (int i = 0; i < lines.lines.size(); ++i) {
        const QString s = sectionOf(lines.text(i));
        if (!s.isNull() && sameName(s, section))
            return i;
    }
    return -1;
}

// One past the last line of the section that starts at `start`.
int sectionEnd(const Lines& lines, int start)
{
    int i = start + 1;
    while (i < lines.lines.size() && sectionOf(lines.text(i)).isNull())
        ++i;
    return i;
}

int findKey(const Lines& lines, int start, int end, const QString& key)
{
    for (int i = start + 1; i < end; ++i) {
        const QString k = keyOf(lines.text(i));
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
    const int s = findSection(l, section);
    if (s < 0)
        return defaultValue;
    const int k = findKey(l, s, sectionEnd(l, s), key);
    if (k < 0)
        return defaultValue;
    return valueOf(l.text(k));
}

int readInt(const QString& file, const QString& section, const QString& key, int defaultValue)
{
    const QString v = readString(file, section, key, QString()).trimmed();
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : defaultValue;
}

bool writeKeys(const QString& file, const QString& section,
               const QList<std::pair<QString, QString>>& entries,
               const std::function<bool(const QString& key)>& replaces)
{
    if (section.trimmed().isEmpty())
        return false;
    QStringList written;
    for (const auto& [key, value] : entries) {
        if (key.trimmed().isEmpty())
            return false;
        QString v = value;
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        written << key.trimmed() + QLatin1Char('=') + v;
    }

    Lines l = load(file);
    const int s = findSection(l, section);
    if (s < 0) {
        if (written.isEmpty())
            return true;
        if (!l.lines.isEmpty() && !l.blank(l.lines.size() - 1))
            l.lines << l.newLine(QString());
        l.lines << l.newLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        for (const QString& entry : written)
            l.lines << l.newLine(entry);
    } else {
        // The entries go where the first replaced key was, else after the section's last
        // non-blank line, before the blank lines that separate it.
        int end = sectionEnd(l, s);
        int at = -1;
        for (int i = s + 1; i < end;) {
            const QString k = keyOf(l.text(i));
            if (!k.isNull() && replaces(k)) {
                if (at < 0)
                    at = i;
                l.lines.removeAt(i);
                --end;
            } else {
                ++i;
            }
        }
        if (at < 0) {
            at = end;
            while (at - 1 > s && l.blank(at - 1))
                --at;
        }
        for (const QString& entry : written)
            l.lines.insert(at++, l.newLine(entry));
    }

    QByteArray data = l.bom + l.lines.join('\n');
    data += (l.crlf && !data.endsWith('\r')) ? QByteArray("\r\n") : QByteArray("\n");
    if (data == l.original)
        return true;   // nothing changed: the file is left alone
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(data) != data.size())
        return false;
    return out.commit();
}

bool writeString(const QString& file, const QString& section, const QString& key,
                 const QString& value)
{
    if (key.trimmed().isEmpty())
        return false;
    // Only the first line of the key is replaced: a repeated one stays as it is.
    return writeKeys(file, section, {{key, value}},
                     [&key, found = false](const QString& k) mutable {
                         if (found || !sameName(k, key))
                             return false;
                         found = true;
                         return true;
                     });
}

bool writeInt(const QString& file, const QString& section, const QString& key, int value)
{
    return writeString(file, section, key, QString::number(value));
}

} // namespace platform::ini
