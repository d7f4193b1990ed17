#include "platform/IniFile.h"

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

Lines linesOf(const QByteArray& original)
{
    Lines out;
    out.original = original;
    QByteArray bytes = original;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.bom = bytes.left(3);
        bytes.remove(0, 3);
    }
    out.crlf = bytes.contains("\r\n");
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (!bytes.isEmpty() || !original.isEmpty())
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

Contents Contents::read(const QString& file)
{
    Contents c;
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    const auto unreadable = [&c](int error) {
        c.m_state = State::Unreadable;
        c.m_systemError = error;
        c.m_problem = QString::fromLocal8Bit(std::strerror(error));
        c.m_bytes.clear();
        return c;
    };
    if (fd < 0) {
        // Only a file that is not there is missing: one that is there and could not be opened
        // (no permission, no descriptor left) holds settings this read did not get.
        if ((errno == ENOENT || errno == ENOTDIR) && !QFileInfo(file).isSymLink())
            return c;
        return unreadable(errno);
    }
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n > 0)
            c.m_bytes.append(buffer, n);
        else if (errno != EINTR)
            error = errno;
    }
    ::close(fd);
    if (error != 0)
        return unreadable(error);
    c.m_state = State::Read;
    return c;
}

QString Contents::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Lines l = linesOf(m_bytes);
    const int s = findSection(l, section);
    if (s < 0)
        return defaultValue;
    const int k = findKey(l, s, sectionEnd(l, s), key);
    if (k < 0)
        return defaultValue;
    return valueOf(l.text(k));
}

int Contents::intValue(const QString& section, const QString& key, int defaultValue) const
{
    const QString v = value(section, key, QString()).trimmed();
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : defaultValue;
}

namespace {

// One change made to the lines: the section's replaced keys go, its entries come where the first
// of them was, else at the section's end; a missing section is added at the file's end.
void applyChange(Lines& l, const QString& section, const QStringList& written,
                 const std::function<bool(const QString& key)>& replaces)
{
    const int s = findSection(l, section);
    if (s < 0) {
        if (written.isEmpty())
            return;
        if (!l.lines.isEmpty() && !l.blank(l.lines.size() - 1))
            l.lines << l.newLine(QString());
        l.lines << l.newLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        for (const QString& entry : written)
            l.lines << l.newLine(entry);
        return;
    }
    // The entries go where the first replaced key was, else after the section's last non-blank
    // line, before the blank lines that separate it.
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

} // namespace

Changes& Changes::set(const QString& section, const QString& key, const QString& value)
{
    // Only the first line of the key is replaced: a repeated one stays as it is.
    m_changes.append({section, {{key, value}}, [key](const QString& k) { return sameName(k, key); }, true});
    return *this;
}

Changes& Changes::set(const QString& section, const QString& key, int value)
{
    return set(section, key, QString::number(value));
}

Changes& Changes::setKeys(const QString& section, const QList<std::pair<QString, QString>>& entries,
                          const std::function<bool(const QString& key)>& replaces)
{
    m_changes.append({section, entries, replaces, false});
    return *this;
}

std::optional<FileWriteFailure> Changes::save(const QString& file) const
{
    // What is written comes from what is in the file now, so that a key of the file this save
    // does not change stays as it is, whoever wrote it meanwhile.
    const Contents now = Contents::read(file);
    if (now.unreadable())
        return FileWriteFailure{FileWriteFailure::Step::Read, now.systemError(), file};
    // A change without a name is no line the file could hold: nothing is written.
    const FileWriteFailure noName{FileWriteFailure::Step::Write, EINVAL, file};
    Lines l = linesOf(now.bytes());
    for (const Change& change : m_changes) {
        if (change.section.trimmed().isEmpty())
            return noName;
        QStringList written;
        for (const auto& [key, value] : change.entries) {
            if (key.trimmed().isEmpty())
                return noName;
            QString v = value;
            v.replace(QLatin1Char('\r'), QLatin1Char(' '));
            v.replace(QLatin1Char('\n'), QLatin1Char(' '));
            written << key.trimmed() + QLatin1Char('=') + v;
        }
        bool found = false;
        applyChange(l, change.section, written, [&change, &found](const QString& k) {
            if (found || !change.replaces(k))
                return false;
            found = change.firstOnly;
            return true;
        });
    }

    QByteArray data = l.bom + l.lines.join('\n');
    data += (l.crlf && !data.endsWith('\r')) ? QByteArray("\r\n") : QByteArray("\n");
    if (now.state() == Contents::State::Read ? data == l.original : l.lines.isEmpty())
        return std::nullopt;   // nothing changed: the file is left alone, or not made
    return writeFileWhole(file, data);
}

} // namespace platform::ini
