// A page with its folder of pictures written as one: on a nearly full disk (a small tmpfs, as
// root) that fails at either picture or at the page, an earlier page and folder stay byte for
// byte, every picture, and nothing new is left beside them; where there was none, nothing is
// left at all. With room, the page and the folder are the new ones, and what a stopped write
// left beside them goes.
#include "platform/PageWithFolder.h"

#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>

namespace {

constexpr int kPage = 4096;

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A set as the export writes it: the page and its two pictures, each of `pages` disk pages.
struct ExportSet {
    QByteArray page, separate, total;
    explicit ExportSet(char fill, int pages)
        : page(pages * kPage - 8, fill), separate(pages * kPage - 8, char(fill + 1)), total(pages * kPage - 8, char(fill + 2))
    {
    }
    QList<platform::FileInFolder> pictures() const
    {
        return {{QStringLiteral("separateGraphs.bmp"), separate}, {QStringLiteral("totalGraph.bmp"), total}};
    }
};

} // namespace

class TestPageWithFolder : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_n = 0;

private slots:
    // The disk has room for `freePages` pages beside the old set: the new pictures take 3 each and
    // the page 3, so 1 fails the first picture, 5 the second, 8 the page, and 12 is room enough.
    void oneWrite_data()
    {
        QTest::addColumn<bool>("oldSet");
        QTest::addColumn<int>("freePages");
        QTest::addColumn<QString>("failing");   // the file the failure names; empty: written
        for (const bool oldSet : {true, false}) {
            const char* over = oldSet ? "over an earlier export" : "under a new name";
            QTest::addRow("%s: full at the first picture", over) << oldSet << 1 << QStringLiteral("rep_files/separateGraphs.bmp");
            QTest::addRow("%s: full at the second picture", over) << oldSet << 5 << QStringLiteral("rep_files/totalGraph.bmp");
            QTest::addRow("%s: full at the page", over) << oldSet << 8 << QStringLiteral("rep.htm");
            QTest::addRow("%s: room enough", over) << oldSet << 12 << QString();
        }
    }

    void oneWrite()
    {
        QFETCH(bool, oldSet);
        QFETCH(int, freePages);
        QFETCH(QString, failing);
        const QString disk = m_dir.filePath(QString::number(++m_n));
        QVERIFY(QDir().mkpath(disk));
        const QByteArray mountPoint = QFile::encodeName(disk);
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("no tmpfs can be mounted here (root only)");
        const auto unmount = qScopeGuard([&] { ::umount(mountPoint.constData()); });
        const QString page = disk + QStringLiteral("/rep.htm");
        const QString folder = disk + QStringLiteral("/rep_files");
        const ExportSet old('a', 1), made('n', 3);
        if (oldSet) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(testsupport::writeFileBytes(page, old.page));
            QVERIFY(testsupport::writeFileBytes(folder + QStringLiteral("/separateGraphs.bmp"), old.separate));
            QVERIFY(testsupport::writeFileBytes(folder + QStringLiteral("/totalGraph.bmp"), old.total));
        }
        struct statvfs room {};
        QVERIFY(::statvfs(mountPoint.constData(), &room) == 0);
        QVERIFY(qint64(room.f_bavail) > freePages);
        QVERIFY(testsupport::writeFileBytes(disk + QStringLiteral("/filler"), QByteArray((qint64(room.f_bavail) - freePages) * kPage, 'f')));

        const auto failure = platform::writePageWithFolder(page, made.page, folder, made.pictures());
        const ExportSet& expected = failing.isEmpty() ? made : old;
        if (failing.isEmpty()) {
            QVERIFY2(!failure, failure ? qPrintable(failure->forTrace()) : "");
        } else {
            QVERIFY(failure);
            QCOMPARE(failure->systemError, ENOSPC);
            QCOMPARE(failure->path, disk + QLatin1Char('/') + failing);
        }
        if (!failing.isEmpty() && !oldSet) {
            QCOMPARE(namesIn(disk), QStringList{QStringLiteral("filler")});
            return;
        }
        QCOMPARE(namesIn(disk), (QStringList{QStringLiteral("filler"), QStringLiteral("rep.htm"), QStringLiteral("rep_files")}));
        QCOMPARE(namesIn(folder), (QStringList{QStringLiteral("separateGraphs.bmp"), QStringLiteral("totalGraph.bmp")}));
        QVERIFY(testsupport::fileBytes(page) == expected.page);
        QVERIFY(testsupport::fileBytes(folder + QStringLiteral("/separateGraphs.bmp")) == expected.separate);
        QVERIFY(testsupport::fileBytes(folder + QStringLiteral("/totalGraph.bmp")) == expected.total);
    }

    // What a stopped write left (a folder and a page under their temporaries' names) goes at the
    // next write; the user's own files beside them stay.
    void leftoversGo()
    {
        const QString disk = m_dir.filePath(QString::number(++m_n));
        QVERIFY(QDir().mkpath(disk + QStringLiteral("/.rep_files.zk41.new")));
        QVERIFY(testsupport::writeFileBytes(disk + QStringLiteral("/.rep_files.zk41.new/totalGraph.bmp"), "half"));
        QVERIFY(testsupport::writeFileBytes(disk + QStringLiteral("/.rep.htm.7q.new"), "half"));
        QVERIFY(testsupport::writeFileBytes(disk + QStringLiteral("/rep.htm.bak"), "mine"));
        // a folder of the user's named like a temporary, holding a folder: not the writer's
        QVERIFY(QDir().mkpath(disk + QStringLiteral("/.rep_files.backup.new/kept")));
        const ExportSet made('n', 1);
        QVERIFY(!platform::writePageWithFolder(disk + QStringLiteral("/rep.htm"), made.page,
                                               disk + QStringLiteral("/rep_files"), made.pictures()));
        QCOMPARE(namesIn(disk), (QStringList{QStringLiteral(".rep_files.backup.new"), QStringLiteral("rep.htm"),
                                             QStringLiteral("rep.htm.bak"), QStringLiteral("rep_files")}));
        QVERIFY(QFileInfo(disk + QStringLiteral("/.rep_files.backup.new/kept")).isDir());
        QVERIFY(testsupport::fileBytes(disk + QStringLiteral("/rep_files/totalGraph.bmp")) == made.total);
    }
};

QTEST_GUILESS_MAIN(TestPageWithFolder)
#include "tst_pagewithfolder.moc"
