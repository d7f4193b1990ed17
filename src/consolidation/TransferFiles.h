#pragma once
// What the transfer and the moving of lines read of another cash-flow file (its reset line, its
// kinds and types), the file dialog that chooses such a file, and the test whether two paths
// name one file.
#include "model/ClassificationModel.h"

#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace platform {
class Connection;
}

namespace consolidation {

struct CashFlowFileLists {
    int ipusCount = 0;            // reset lines found (one is right)
    QDate ipusDate;               // date of the first reset line read; invalid without one
    model::ClassificationModel classes;   // kinds and types
    QString defaultInType;        // name of type 1, "" when the file lacks it
    QString defaultOutType;       // name of type 2, "" when the file lacks it
};

// Reads the reset line, the kinds (kind order) and the types of the file open on cn.
CashFlowFileLists readCashFlowFileLists(platform::Connection& cn);
// The same through a connection of its own to the file at path. Throws platform::DbError.
CashFlowFileLists readCashFlowFileLists(const QString& path);

// The open-file dialog for a cash-flow file (title, starting at current or else at the
// parameter "directory"); the chosen path trimmed, or nothing when it was cancelled.
std::optional<QString> chooseCashFlowFile(QWidget* parent, const QString& title,
                                          const QString& current);

// Both paths name the same file (after links and relative parts are resolved).
bool isSameFile(const QString& a, const QString& b);

} // namespace consolidation
