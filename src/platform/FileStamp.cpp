#include "platform/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

std::optional<FileStamp> fileChangeStamp(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = f.read(100);
    if (header.size() < 100)
        return std::nullopt;
    struct stat st {};
    if (::fstat(f.handle(), &st) != 0)
        return std::nullopt;
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), ns(st.st_mtim),
                     ns(st.st_ctim), header.mid(18, 2), header.mid(24, 4)};
}

} // namespace platform
