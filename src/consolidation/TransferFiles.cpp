/*
 * Gathers what another cash-flow file offers a transfer, either over a connection that is already
 * open or over a short-lived one opened on a path, which then uses the first form. The other two
 * functions work on paths alone: one asks the user for a file, the other compares two paths on
 * disk.
 */
#include "consolidation/TransferFiles.h"

#include "model/ResetLinePlacement.h"
#include "platform/Connection.h"
#include "platform/HebrewDialogs.h"
#include "shell/Connections.h"

#include <QDir>
#include <QFileInfo>

namespace consolidation {

CashFlowFileLists readCashFlowFileLists(platform::Connection& cn)
{
    CashFlowFileLists lists;
    const auto resets = cn.query(QStringLiteral("SELECT date FROM dunmar WHERE zee = ?"),
                                 {model::ZEE_STRING});
    // The count is kept beside the date, so a caller can tell no reset line or several from the
    // single one expected.
    lists.ipusCount = int(resets.size());
    if (!resets.isEmpty())
        lists.ipusDate = platform::storedDate(resets.first().value(0));
    model::readKinds(cn, lists.classes);
    model::readTypes(cn, lists.classes, &lists.defaultInType, &lists.defaultOutType);
    return lists;
}

CashFlowFileLists readCashFlowFileLists(const QString& path)
{
    platform::Connection cn;
    cn.openUserFile(path);
    return readCashFlowFileLists(cn);
}

std::optional<QString> chooseCashFlowFile(QWidget* parent, const QString& title,
                                          const QString& current)
{
    QString startDir = shell::readParameter(QStringLiteral("directory")).value_or(QString()).trimmed();
    if (!current.isEmpty())
        startDir = QFileInfo(current).absolutePath();
    // A folder that is unknown or gone gives way to the home directory.
    if (startDir.isEmpty() || !QFileInfo(startDir).isDir())
        startDir = QDir::homePath();
    platform::FileChoice choice{parent, title, startDir};
    choice.selected = current;
    const QString chosen = platform::chooseFiles(choice).value(0).trimmed();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

bool isSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    // canonicalFilePath is empty for a file that does not exist; the absolute paths decide then,
    // with links unresolved.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace consolidation
