// The files the program writes for a report, each failing at its write (a full disk), its flush
// to the disk and its rename, in the real program with a preloaded library that fails that call:
// a report saved over an existing one and a PDF printed over an existing one keep the old file
// byte for byte and tell the user why; a page the program writes for the report window leaves
// no page behind and the window says, in place of its report, that it could not be written.
#include "support/BuildPaths.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const QByteArray kOldBytes("<html><body>the report saved last week</body></html>\r\n");

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

class tst_writefailures_e2e : public QObject {
    Q_OBJECT
private slots:
    void failedWriteKeepsTheFileAndSaysSo_data();
    void failedWriteKeepsTheFileAndSaysSo();
};

void tst_writefailures_e2e::failedWriteKeepsTheFileAndSaysSo_data()
{
    QTest::addColumn<QString>("writer");   // saved report, PDF, report page
    QTest::addColumn<QString>("call");     // the failing call, as the preload names it
    QTest::addColumn<QString>("reason");   // what the user reads of it
    const QString noRoom = QStringLiteral("אין מקום פנוי בדיסק");
    const QString diskError = QStringLiteral("שגיאת דיסק");
    for (const QString& writer : {QStringLiteral("saved report"), QStringLiteral("pdf"), QStringLiteral("report page")}) {
        QTest::addRow("%s: full disk", qPrintable(writer)) << writer << QStringLiteral("write=ENOSPC") << noRoom;
        QTest::addRow("%s: flush", qPrintable(writer)) << writer << QStringLiteral("fsync=EIO") << diskError;
        QTest::addRow("%s: rename", qPrintable(writer)) << writer << QStringLiteral("rename=EIO") << diskError;
    }
}

// "A report saved over an existing one on a full disk keeps the old report and tells the user"
// is the first row.
void tst_writefailures_e2e::failedWriteKeepsTheFileAndSaysSo()
{
    QFETCH(QString, writer);
    QFETCH(QString, call);
    QFETCH(QString, reason);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"));
    const QString saved = run.path(writer == QLatin1String("pdf") ? QStringLiteral("old.pdf") : QStringLiteral("old.htm"));
    QVERIFY(writeBytes(saved, kOldBytes));
    QStringList actions{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                        QStringLiteral("window דונמר - report2010"), QStringLiteral("menu mnuOpenMonthKindReport")};
    QString failingFiles;
    if (writer == QLatin1String("saved report")) {
        failingFiles = QStringLiteral("old.htm");
        actions << QStringLiteral("click optKindsOrTypes1")   // enabled once the pages are ready
                << QStringLiteral("answer yes")                // replace the file that is there
                << QStringLiteral("click cmdSave") << QStringLiteral("open ") + saved;
    } else if (writer == QLatin1String("pdf")) {
        failingFiles = QStringLiteral("old.pdf");
        actions << QStringLiteral("click optKindsOrTypes1") << QStringLiteral("printto ") + saved
                << QStringLiteral("click cmdPrintPreview");
    } else {
        failingFiles = QStringLiteral("kindReport.htm");
        actions << QStringLiteral("window frmMonthReportMain")
                << QStringLiteral("waitpage wbReport1 id=\"notWritten\"")
                << QStringLiteral("page wbReport1 ") + run.path(QStringLiteral("shown.html"));
    }
    const auto environment = testsupport::preloading(testsupport::failingCallsLibrary(),
                                                     {{QStringLiteral("FAILING_CALLS"), call},
                                                      {QStringLiteral("FAILING_FILES"), failingFiles}});
    QVERIFY(run.start(actions, environment));

    if (writer == QLatin1String("report page")) {
        QVERIFY2(run.waitFor([&] { return QFile::exists(run.path(QStringLiteral("shown.html"))); }),
                 qPrintable(run.messages()));
        // The window shows why, in place of a report; the page is not there, whole or in part.
        const QString shown = run.read(QStringLiteral("shown.html"));
        QVERIFY2(shown.contains(QStringLiteral("לא ניתן היה לכתוב את דף הדוח")) && shown.contains(reason),
                 qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("סך הכל")), qPrintable(shown));
        QVERIFY2(run.messages().contains(QStringLiteral("לא ניתן היה לכתוב את דף הדוח")), qPrintable(run.messages()));
        QDirIterator pages(run.env.root.path(), {QStringLiteral("*kindReport.htm*")}, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        QVERIFY2(!pages.hasNext(), qPrintable(pages.hasNext() ? pages.next() : QString()));
    } else {
        const QString said = QStringLiteral("לא ניתן לשמור את הקובץ");
        QVERIFY2(run.waitFor([&] { return run.messages().contains(said); }), qPrintable(run.messages()));
        const QStringList texts = run.messageTexts().filter(said);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(reason), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains(QStringLiteral("הקובץ שהיה שם נשאר כפי שהיה")), qPrintable(texts.first()));
        QCOMPARE(readBytes(saved), kOldBytes);
        // Nothing half-written beside it.
        QCOMPARE(QFileInfo(saved).dir().entryList({QStringLiteral("*old.*")}, QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(saved).fileName()});
    }
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

QTEST_MAIN(tst_writefailures_e2e)
#include "tst_writefailures_e2e.moc"
