// The lock a run holds on a file: one holder at a time, whatever path names the file, given up
// when its holder lets it go, and taken by nobody for a file that is not there.
#include "platform/FileLock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

using platform::FileLock;

class tst_filelock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void oneHolderPerFile();

private:
    QTemporaryDir m_runtime;
};

void tst_filelock::initTestCase()
{
    // The locks live in the private runtime folder: one of the test's own.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void tst_filelock::oneHolderPerFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.cfx"));
    const QString other = dir.filePath(QStringLiteral("other.cfx"));
    for (const QString& f : {file, other}) {
        QFile out(f);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    const QString hardLink = dir.filePath(QStringLiteral("linked.cfx"));
    const QString symLink = dir.filePath(QStringLiteral("pointer.cfx"));
    QVERIFY(QFile::link(file, symLink));
    QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardLink).constData()) == 0);

    auto first = std::make_unique<FileLock>(file);
    QVERIFY(first->held());
    for (const QString& samePath : {file, hardLink, symLink, dir.path() + QStringLiteral("/../") + dir.path().section(QLatin1Char('/'), -1) + QStringLiteral("/shop.cfx")}) {
        const FileLock again(samePath);
        QVERIFY2(again.state() == FileLock::State::HeldElsewhere, qPrintable(samePath));
    }
    const FileLock another(other);
    QVERIFY(another.held());
    first.reset();
    const FileLock next(hardLink);
    QVERIFY(next.held());
    const FileLock missing(dir.filePath(QStringLiteral("gone.cfx")));
    QCOMPARE(missing.state(), FileLock::State::Unavailable);
    QVERIFY(!missing.problem().isEmpty());
}

QTEST_GUILESS_MAIN(tst_filelock)
#include "tst_filelock.moc"
