#pragma once
// A run of the real program on basic.sql bound to leumi account 12-345, with the download
// agent's stand-in serving the bank rows of bank-leumi.sql (plus any extra statements for either
// file), today 2024-03-10. The script opens the file, waits for the main window and ends with
// the "close" word.
#include "support/ProgramRun.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

struct CoordinationRun : ProgramRun {
    QString cfx;

    explicit CoordinationRun(const QString& extraBankSql = {}, const QString& extraFileSql = {});

    // With hold, the run waits before it closes until release() is called.
    void start(const QStringList& actions, const QString& agentMode = QStringLiteral("ok"),
               bool hold = false);
    bool waitForFile(const QString& name);
    void release();
    QList<QStringList> grid(const QString& name) const { return dumpLines(read(name)); }
};

} // namespace testsupport
