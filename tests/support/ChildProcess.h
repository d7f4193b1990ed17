#pragma once
// A program of ours that a test starts as a process of its own (the program, its tools, the test
// program itself in another role). Programs of other makers (pdftotext, Xvfb) are plain QProcess.
//
// Under the sanitizers (scripts/test --sanitize) a process of ours that reports ends with
// kSanitizerExitCode, and UndefinedBehaviorSanitizer's report goes to its error output whatever
// the options say. So that no such report is lost:
// - the child's error output joins the test's own (which ctest keeps and the sanitized test run
//   searches), unless the test reads it itself (setTestReadsErrors before the start);
// - then what the test reads (readErrors), and what it leaves unread when the child is gone, is
//   searched: a report in it fails the test and is written to the test's own error output;
// - a child that ended with the sanitizers' exit code fails the test, whatever the test expected.
#include <QByteArray>
#include <QProcess>

namespace testsupport {

// The exit code of a process that a sanitizer reported in (scripts/test): no program of ours
// ends with it otherwise.
inline constexpr int kSanitizerExitCode = 86;

// Whether a process's error output holds a sanitizer's report (one of its lines).
bool holdsSanitizerReport(const QByteArray& errors);

class ChildProcess : public QProcess {
public:
    explicit ChildProcess(QObject* parent = nullptr);
    // Ends the child if it still runs, then searches what it wrote that the test did not read,
    // and how it ended.
    ~ChildProcess() override;

    // Before the start: the test reads the child's error output itself, through readErrors.
    void setTestReadsErrors(bool reads);
    // What the child wrote to its error output since the last read, searched for a report.
    QByteArray readErrors();
    // The error output is read through readErrors only, which searches it.
    QByteArray readAllStandardError() = delete;

private:
    // Searches the complete lines of what was read (a line cut off is searched with the rest of it).
    void search(const QByteArray& read, bool last);
    QByteArray m_unfinishedLine;
    bool m_failed = false;
};

} // namespace testsupport
