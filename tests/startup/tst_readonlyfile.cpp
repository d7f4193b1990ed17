// A file the program may not write, run through the real program: the message says what could
// not be written, and the file is left as it was. As root the program runs without the
// capabilities that let root write anyway.
#include "platform/Connection.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a message log that
// was never written fails the text checks in refusedWrite() instead of stopping here.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_readonlyfile : public QObject {
    Q_OBJECT
private slots:
    void refusedWrite_data()
    {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("read-only file")
            << false << QStringList{"שגיאה בכתיבה לקובץ", "הקובץ מוגן מפני כתיבה"};
        // The file itself keeps its mode here; with the folder at 0555 no new entry can be made
        // beside it, so the expected texts speak of the copy and the folder.
        QTest::newRow("read-only folder")
            << true << QStringList{"לא ניתן לשמור עותק של הקובץ", "אין הרשאה לכתוב בתיקייה"};
    }
    void refusedWrite()
    {
        QFETCH(bool, folderReadOnly);
        QFETCH(QStringList, said);
        testsupport::ChildProcess p;
        // Applies to p itself, so this same object has to be the one started below.
        if (!testsupport::withoutRootWrites(p))
            QSKIP("root that cannot give up its right to write everywhere");
        testsupport::TestEnv env;
        const QString file = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
        {
            // a line with an unknown kind: the load must write to repair it
            platform::Connection c;
            c.open(file);
            c.execute(QStringLiteral("UPDATE dunmar SET kind='+99' WHERE id=(SELECT max(id) FROM dunmar)"));
        }
        // Taken after the UPDATE and before the lock: a repair that got through would change '+99'
        // and so differ from these bytes.
        const QByteArray before = bytes(file);
        const QStringList filesBefore = QDir(env.data).entryList(QDir::Files);
        // The script and the log are placed by env.root, not in the env.data listing that is
        // compared at the end.
        const QString script = env.root.filePath(QStringLiteral("script.txt"));
        const QString messages = env.root.filePath(QStringLiteral("messages.txt"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write((QStringLiteral("first: open ") + file).toUtf8());
        }
        const QString locked = folderReadOnly ? env.data : file;
        // Both modes keep the read bits, and 0555 also keeps the folder searchable, so the file
        // can still be opened and only writing is refused.
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), folderReadOnly ? 0555 : 0444) == 0);

        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("DUNMAR_TEST_SCRIPT"), script);
        e.insert(QStringLiteral("DUNMAR_MESSAGE_LOG"), messages);
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(testsupport::binPath(QStringLiteral("dunmar")), {});
        // The result is kept and checked only after the mode is restored, because a failing
        // QVERIFY returns at once and would leave the file or folder locked.
        const bool ended = p.waitForFinished(testsupport::wholeRunLimit());
        ::chmod(QFile::encodeName(locked).constData(), folderReadOnly ? 0755 : 0644);
        if (!ended)
            p.kill();
        QVERIFY(ended);

        const QString shown = QString::fromUtf8(bytes(messages));
        for (const QString& text : said)
            QVERIFY2(shown.contains(text), qPrintable(shown));
        // The refusal must be reported as a failed write, not as a failed read.
        QVERIFY2(!shown.contains(QStringLiteral("שגיאה בקריאת")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("תיקון הקובץ הסתיים בהצלחה")));
        QCOMPARE(bytes(file), before);
        // Catches a leftover copy or side file that comparing the bytes would miss.
        QCOMPARE(QDir(env.data).entryList(QDir::Files), filesBefore);
    }
};

QTEST_GUILESS_MAIN(tst_readonlyfile)
#include "tst_readonlyfile.moc"
