#include "support/ChildProcess.h"

#include "support/TestWaits.h"

#include <QFileInfo>
#include <QTest>

#include <cstdio>

namespace testsupport {

bool holdsSanitizerReport(const QByteArray& errors)
{
    // The first line of each kind of report (scripts/test searches the same).
    for (const char* mark : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                             "SUMMARY: UndefinedBehaviorSanitizer"})
        if (errors.contains(mark))
            return true;
    return false;
}

namespace {
void failTest(const QString& message)
{
    // A child ended after its test (in the test class's own clean-up) fails nothing: its report
    // still reached the test's error output.
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}
} // namespace

ChildProcess::ChildProcess(QObject* parent) : QProcess(parent)
{
    setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ChildProcess::~ChildProcess()
{
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished(testWaitLimit());
    }
    const bool reportRead = m_failed;
    search(QProcess::readAllStandardError(), true);
    const QString name = QFileInfo(program()).fileName();
    if (reportRead)
        return;   // the read failed the test already
    if (m_failed)
        failTest(QStringLiteral("a sanitizer reported in %1 (the report is in the test's error output)").arg(name));
    else if (exitStatus() == QProcess::NormalExit && exitCode() == kSanitizerExitCode)
        failTest(QStringLiteral("%1 ended with the sanitizers' exit code %2").arg(name).arg(kSanitizerExitCode));
}

void ChildProcess::setTestReadsErrors(bool reads)
{
    setProcessChannelMode(reads ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
}

QByteArray ChildProcess::readErrors()
{
    const QByteArray read = QProcess::readAllStandardError();
    const bool before = m_failed;
    search(read, false);
    if (m_failed && !before)
        failTest(QStringLiteral("a sanitizer reported in %1 (the report is in the test's error output)")
                     .arg(QFileInfo(program()).fileName()));
    return read;
}

void ChildProcess::search(const QByteArray& read, bool last)
{
    QByteArray lines = m_unfinishedLine + read;
    m_unfinishedLine.clear();
    if (!last) {
        const qsizetype end = lines.lastIndexOf('\n') + 1;
        m_unfinishedLine = lines.mid(end);
        lines.truncate(end);
    }
    // Once a report has begun, the rest (its stack) goes to the test's error output as well.
    m_failed = m_failed || holdsSanitizerReport(lines);
    if (m_failed && !lines.isEmpty()) {
        std::fwrite(lines.constData(), 1, size_t(lines.size()), stderr);
        std::fflush(stderr);
    }
}

} // namespace testsupport
