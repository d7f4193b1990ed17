#pragma once
// The bank as the program reads it without its download agent (the developer's simulation, bank
// 10, chosen by the main window's chkSimulate): a file of bank rows in the mailbox folder, for
// widget tests of the coordination that run in the test's own process.
#include <QString>

namespace testsupport {

// SQL that binds a cash-flow file to account 12-345 of that bank; with bank-leumi.sql's rows the
// balances agree at basic.sql's reset line.
extern const QString kSimulatedBankBinding;

// Writes the simulated bank's rows: those of tests/fixtures/bank-leumi.sql, then extraSql (both
// naming the table leumiOsh). False when there is no mailbox folder to write them into.
bool writeSimulatedBankFile(const QString& extraSql = {});

} // namespace testsupport
