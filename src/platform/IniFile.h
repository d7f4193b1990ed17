#pragma once
// Settings files of [section] / key=value lines, read and written the way the program's users
// know them from their other programs: section and key names match whatever their case, blanks
// around names and values are ignored, a value between matching quotes loses the quotes, a
// missing file, section or key gives the default.
//
// A file is read once (Contents::read) and written in one save (Changes::save): the save reads
// the file as it is then, makes every change, and writes it once through the whole-file writer
// (platform/WholeFile.h: whole or not at all, its owner, group, mode and link kept), keeping
// every other line byte for byte (whatever its encoding), their order and the file's line ends. A missing file is made anew; a file that exists but cannot be read (no permission,
// no descriptor left, a folder of that name) is never written, since what it holds is not known.
#include "platform/WholeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace platform::ini {

class Contents {
public:
    enum class State {
        Read,        // the file was read
        Missing,     // there is no such file: it reads as an empty one
        Unreadable,  // the file is there but could not be read: it reads as an empty one
    };

    static Contents read(const QString& file);

    State state() const { return m_state; }
    bool unreadable() const { return m_state == State::Unreadable; }
    // Why an unreadable file could not be read: the system's error, and its words for the trace.
    int systemError() const { return m_systemError; }
    QString problem() const { return m_problem; }

    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A whole number, blanks around it allowed; a missing key or a value that is not a whole
    // number (empty, text, a fraction, out of range) reads as the default.
    int intValue(const QString& section, const QString& key, int defaultValue) const;

    // The file as read, byte for byte (empty when it was not read).
    const QByteArray& bytes() const { return m_bytes; }

private:
    State m_state = State::Missing;
    int m_systemError = 0;
    QString m_problem;
    QByteArray m_bytes;
};

// Changes to one settings file, made in the order given and written in one save.
class Changes {
public:
    // One key: its first line in the section gets the value (a repeated one stays as it is), or
    // the key is added at the section's end; the section is added at the file's end when missing.
    // Line breaks in the value become blanks.
    Changes& set(const QString& section, const QString& key, const QString& value);
    Changes& set(const QString& section, const QString& key, int value);
    // A section's keys whole: every key line of the section for which replaces(key) is true
    // goes, and the entries (key, value) are written in their order where the first of them was
    // (else at the section's end). The section's other lines stay as they are.
    Changes& setKeys(const QString& section, const QList<std::pair<QString, QString>>& entries,
                     const std::function<bool(const QString& key)>& replaces);

    // The one save. Nothing once the file holds the changes (a file that would not change is
    // left alone); otherwise why not, the file then as it was: it could not be read (step Read:
    // it is never written, since what it holds is not known), a section or key name is empty
    // (step Write, EINVAL: nothing is written), or the write failed (it keeps its old bytes).
    std::optional<FileWriteFailure> save(const QString& file) const;

private:
    struct Change {
        QString section;
        QList<std::pair<QString, QString>> entries;
        std::function<bool(const QString& key)> replaces;
        bool firstOnly = false;   // only the first key line that replaces() takes goes
    };
    QList<Change> m_changes;
};

} // namespace platform::ini
