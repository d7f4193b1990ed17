// One answer to "has this file changed since then?", for the full check that skips a file it
// found sound and for a run that handed its file to a second copy: every change of the file's
// contents, and another file put at its path with the same size and change counter, give another
// stamp; a file left alone keeps its stamp, in WAL mode too.
#include "platform/Connection.h"
#include "platform/FileStamp.h"
#include "support/Fixtures.h"
#include "support/TestWaits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using platform::Connection;

namespace {

using Change = std::function<void(const QString& path)>;

// Writes the same bytes the file holds back into it, in place.
void rewriteInPlace(const QString& path)
{
    const QByteArray bytes = testsupport::fileBytes(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Waits until the file system's clock (which stamps a change with a coarse tick) has passed the
// moment ns: a change after that shows in the time of change.
bool clockPassed(const QString& folder, qint64 ns)
{
    const QString scratch = folder + QStringLiteral("/tick");
    return testsupport::waitUntil([&] {
        QFile f(scratch);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("x", 1) != 1)
            return false;
        f.close();
        struct stat st {};
        return ::stat(QFile::encodeName(scratch).constData(), &st) == 0
               && qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec > ns;
    });
}

} // namespace

class tst_filestamp : public QObject {
    Q_OBJECT
private slots:
    void tellsAChange_data();
    void tellsAChange();
};

void tst_filestamp::tellsAChange_data()
{
    QTest::addColumn<bool>("wal");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("left alone") << false << Change([](const QString&) {}) << false;
    QTest::newRow("left alone, in WAL mode") << true << Change([](const QString&) {}) << false;
    QTest::newRow("read") << false << Change([](const QString& path) {
        Connection c;
        c.openReadOnly(path);
        c.scalar(QStringLiteral("SELECT count(*) FROM lines"));
    }) << false;
    QTest::newRow("a line written") << false << Change([](const QString& path) {
        Connection c;
        c.open(path);
        c.execute(QStringLiteral("INSERT INTO lines VALUES (2, 'b')"));
    }) << true;
    QTest::newRow("back to the rollback journal") << true << Change([](const QString& path) {
        Connection c;
        c.open(path);
        c.scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }) << true;
    QTest::newRow("its copy put over it: the same size and counter") << false << Change([](const QString& path) {
        QVERIFY(QFile::copy(path, path + QStringLiteral(".copy")));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(path + QStringLiteral(".copy"), path));
    }) << true;
    QTest::newRow("its own bytes written over it") << false << Change(rewriteInPlace) << true;
}

void tst_filestamp::tellsAChange()
{
    QFETCH(bool, wal);
    QFETCH(Change, change);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.cfx"));
    {
        Connection c;
        c.open(path, true);
        c.executeScript(QStringLiteral("CREATE TABLE lines (id INTEGER PRIMARY KEY, detail TEXT);"
                                       "INSERT INTO lines VALUES (1, 'a');"));
        if (wal)
            c.scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    const auto before = platform::fileChangeStamp(path);
    QVERIFY(before);
    QVERIFY(clockPassed(dir.path(), before->changedNs));
    change(path);
    const auto after = platform::fileChangeStamp(path);
    QVERIFY(after);
    QCOMPARE(*after != *before, changed);
}

QTEST_GUILESS_MAIN(tst_filestamp)
#include "tst_filestamp.moc"
