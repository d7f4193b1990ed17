#pragma once
// Settings files of [section] / key=value lines, read and written the way the program's users
// know them from their other programs: section and key names match whatever their case, blanks
// around names and values are ignored, a value between matching quotes loses the quotes, a
// missing file, section or key gives the default. Writing one key keeps every other line of the
// file byte for byte (whatever its encoding), their order and the file's line ends; it creates
// the file and the section when they are missing, and leaves a file that would not change alone.
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace platform::ini {

QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue = {});
// A whole number, blanks around it allowed; a missing key or a value that is not a whole number
// (empty, text, a fraction, out of range) reads as the default.
int readInt(const QString& file, const QString& section, const QString& key, int defaultValue);
// Returns false when the file cannot be written. Line breaks in the value become blanks.
bool writeString(const QString& file, const QString& section, const QString& key,
                 const QString& value);
bool writeInt(const QString& file, const QString& section, const QString& key, int value);
// Writes a section's keys whole: every key line of the section for which replaces(key) is true
// goes, and the entries (key, value) are written in their order where the first of them was
// (else at the section's end). The section's other lines and the rest of the file stay as
// they are. Returns false when the file cannot be written.
bool writeKeys(const QString& file, const QString& section,
               const QList<std::pair<QString, QString>>& entries,
               const std::function<bool(const QString& key)>& replaces);

} // namespace platform::ini
