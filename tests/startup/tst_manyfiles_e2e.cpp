// A folder of more cash-flow files than the process may have open: the real run, its limit of
// open files at the usual 1,024, shows its open dialog on a folder of 1,100 .cfx files and opens
// the one chosen there. The dialog opens none of them to tell its kind or icon, so the chosen
// file opens and loads, and once the dialog has gone the run holds descriptors of that file
// alone, a few. (A dialog that kept a descriptor of each file it listed left the run none for the
// chosen file, its settings or its log.)
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>

namespace {

constexpr int kFiles = 1100;
constexpr rlim_t kOpenFilesLimit = 1024;

// The files of the .cfx descriptors the process holds now, one entry a descriptor.
QStringList cfxDescriptors(qint64 pid)
{
    QStringList files;
    for (const QFileInfo& link : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::System | QDir::Files))
        if (const QString target = link.symLinkTarget(); target.endsWith(QLatin1String(".cfx")))
            files << target;
    return files;
}

} // namespace

class tst_manyfiles_e2e : public QObject {
    Q_OBJECT
private slots:
    void chosenFileOpensInAFolderOfMany();
};

void tst_manyfiles_e2e::chosenFileOpensInAFolderOfMany()
{
    testsupport::ProgramRun run;
    // The open dialog starts in the home folder.
    const QString chosen = testsupport::buildFixture(run.env.home, QStringLiteral("basic.sql"), QStringLiteral("chosen.cfx"));
    for (int i = 1; i <= kFiles; ++i)
        QVERIFY(QFile::copy(chosen, run.env.home + QStringLiteral("/file%1.cfx").arg(i, 4, 10, QLatin1Char('0'))));
    run.process.setChildProcessModifier([] {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min(kOpenFilesLimit, limit.rlim_max);
        limit.rlim_max = limit.rlim_cur;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    const QString loaded = run.path(QStringLiteral("loaded.txt"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + chosen, QStringLiteral("window דונמר - chosen"),
                       QStringLiteral("text lblStatus ") + loaded, QStringLiteral("waitfile ") + run.path(QStringLiteral("counted")),
                       QStringLiteral("word close")}));
    QVERIFY2(run.waitFor([&] { return QFile::exists(loaded) || run.process.state() != QProcess::Running; })
                 && QFile::exists(loaded),
             qPrintable(run.messages()));
    const QStringList held = cfxDescriptors(run.process.processId());
    QVERIFY(testsupport::writeFileBytes(run.path(QStringLiteral("counted")), "counted"));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("לא ניתן לפתוח")), qPrintable(run.messages()));
    // The chosen file's own (SQLite's, the run's lock, one to read its stamp), no other.
    QVERIFY2(held.size() <= 4, qPrintable(QString::number(held.size()) + QStringLiteral(" held")));
    QCOMPARE(held.filter(QStringLiteral("/chosen.cfx")).size(), held.size());
}

QTEST_GUILESS_MAIN(tst_manyfiles_e2e)
#include "tst_manyfiles_e2e.moc"
