// The daily summary in the real program, driven by its test script: the Reports command turns
// the bank grid into the day grid, where a day without lines carries the balance before it.
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

class tst_dailysummary_e2e : public QObject {
    Q_OBJECT
private slots:
    void dayGridThroughTheProgram();
};

void tst_dailysummary_e2e::dayGridThroughTheProgram()
{
    testsupport::TestEnv env;
    const QString cfx = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
    const QString dump = env.root.path() + QStringLiteral("/days.txt");
    const QString log = env.root.path() + QStringLiteral("/messages.txt");
    const QString script = env.root.path() + QStringLiteral("/script.txt");
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QStringList actions{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                              QStringLiteral("window דונמר - basic"),
                              QStringLiteral("menu mnuDailySummary"),
                              QStringLiteral("grid msfgBank ") + dump};
    for (const QString& a : actions)
        f.write((QStringLiteral("first: ") + a + QLatin1Char('\n')).toUtf8());
    f.close();

    QProcess process;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("DUNMAR_TEST_SCRIPT"), script);
    e.insert(QStringLiteral("DUNMAR_MESSAGE_LOG"), log);
    e.insert(QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12"));
    process.setProcessEnvironment(e);
    process.start(testsupport::binPath(QStringLiteral("dunmar")), {});
    QVERIFY(process.waitForStarted(10000));
    // The dump is written once the day grid shows: its headings and 31 days.
    auto dumpedRows = [&dump] {
        QFile d(dump);
        return d.open(QIODevice::ReadOnly) ? int(d.readAll().count('\n')) : 0;
    };
    QDeadlineTimer deadline(30000);
    while (dumpedRows() < 33 && !deadline.hasExpired() && process.state() == QProcess::Running)
        QThread::msleep(20);
    const bool ended = dumpedRows() >= 33;
    QFile messages(log);
    const QString shown = messages.open(QIODevice::ReadOnly) ? QString::fromUtf8(messages.readAll()) : QString();
    process.kill();
    process.waitForFinished(5000);
    QVERIFY2(ended, qPrintable(shown + QString::fromLocal8Bit(process.readAllStandardError())));
    QVERIFY2(!shown.contains(QStringLiteral("script: cannot")), qPrintable(shown));
    QFile days(dump);
    QVERIFY(days.open(QIODevice::ReadOnly));
    QStringList rows = QString::fromUtf8(days.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 1 + 1 + 31);   // widths, headings, 1 .. 31 March
    const QStringList second = rows[3].split(QLatin1Char('\t'));
    QVERIFY2(second.contains(QStringLiteral("02/03/2024")), qPrintable(rows[3]));
    QVERIFY2(second.contains(QStringLiteral("7,500.00")), qPrintable(rows[3]));
}

QTEST_GUILESS_MAIN(tst_dailysummary_e2e)
#include "tst_dailysummary_e2e.moc"
