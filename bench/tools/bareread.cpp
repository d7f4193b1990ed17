// The bare side of the whole-run benchmark (bench/whole_run.sh), and the files it runs on.
//   bareread make LINES PATH  builds the benchmarks' cash-flow file of that many lines at PATH
//   bareread read PATH        opens the file read-only with the sqlite3 C API and does, in this
//                             one process, the least work of a program that shows the lines in
//                             order (bench::leastShowWork): the lines read as they are stored,
//                             their texts made, put in line order on the program's keys, the
//                             balance summed and a screenful of rows' texts made; prints the
//                             number of lines and ends
#include "LargeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        sqlite3* db = nullptr;
        // no mutex on the connection, as the program opens its own
        if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bareread: cannot open %s\n", argv[2]);
            return 1;
        }
        const qint64 n = bench::leastShowWork(db);
        sqlite3_close(db);
        if (n < 0) {
            std::fprintf(stderr, "bareread: the lines query failed\n");
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(n));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
        QCoreApplication app(argc, argv);
        const QFileInfo out(QString::fromLocal8Bit(argv[3]));
        const QString built = testsupport::buildCfxFromSql(
            out.absolutePath(), bench::largeFileSql(QString::fromLatin1(argv[2]).toInt()), out.fileName());
        return built.isEmpty() ? 1 : 0;
    }
    std::fprintf(stderr, "usage: bareread make LINES PATH | bareread read PATH\n");
    return 2;
}
