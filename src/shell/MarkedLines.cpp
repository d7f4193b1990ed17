/*
 * Unmarks lines by replaying the grid's own toggle on each marked row.
 */
#include "shell/MarkedLines.h"

#include "model/LineRecord.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"

namespace shell {

void unpaintMarkedLines(frmMain& w, const std::function<void(bool isConfirmed)>& togglePaint)
{
    if (!togglePaint || !w.grid.paintedIDs)
        return;
    // A copy, because togglePaint may change paintedIDs during the loop.
    const QSet<QString> marked = *w.grid.paintedIDs;
    for (const QString& id : marked) {
        const int index = w.getLineIndexByID(lineRecord::idNamed(id));
        if (index < 0)
            continue;
        // Line index 0 is grid row 1.
        w.msfgMain->setRow(index + 1);
        togglePaint(true);
    }
}

} // namespace shell
