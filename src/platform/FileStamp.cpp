/*
 * Builds a stamp from a file's first 100 bytes and its fstat data; any step that fails gives
 * nothing.
 */
#include "platform/FileStamp.h"

#include "platform/UserFileDescriptors.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<FileStamp> fileChangeStamp(const QString& file)
{
    // Read through the owner of the file's descriptors (UserFileDescriptors.h says why).
    const UserFileDescriptor d(file);
    if (!d.valid())
        return std::nullopt;
    char header[100];
    // A file under 100 bytes, even an empty one, gets no stamp.
    if (::pread(d.fd(), header, sizeof header, 0) != ssize_t(sizeof header))
        return std::nullopt;
    struct stat st {};
    if (::fstat(d.fd(), &st) != 0)
        return std::nullopt;
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    const QByteArray h(header, sizeof header);
    // In the SQLite header, bytes 18 and 19 hold the two versions, 24 to 27 the counter.
    return FileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), ns(st.st_mtim),
                     ns(st.st_ctim), h.mid(18, 2), h.mid(24, 4)};
}

} // namespace platform
