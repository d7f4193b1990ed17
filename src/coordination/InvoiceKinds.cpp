// The kinds of open invoices: chosen in frmInvoiceKinds and stored in the file's invoiceCategs.
#include "coordination/Coordination.h"
#include "coordination/frmInvoiceKinds.h"

#include "model/ClassificationModel.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"

namespace coordination {

using model::TracedProc;

void Coordination::mnuInvoiceKinds_Click()
{
    TracedProc p(QStringLiteral("mnuInvoiceKinds_Click"), true);
    const QString previous = w.state.theInvoiceCategs;
    const auto& model = w.grid.classification;
    const int n = w.state.nCategories;
    QVector<KindEntry> kinds[2];
    // The first half of the categories goes to page 0, the rest to page 1. Integer division puts
    // the odd one on page 1: with 7 categories, 0 to 2 go to the first page and 3 to 6 to the
    // second.
    for (int i = 0; i < n; ++i)
        kinds[i < n / 2 ? 0 : 1].push_back({i, model::getKindID(model, i), model::getKindDesc(model, i)});
    frmInvoiceKinds dlg(kinds[0], kinds[1], previous, &w);
    if (const std::optional<QString> chosen = dlg.run())
        w.state.theInvoiceCategs = *chosen;
    // Also called when the dialog returned no choice: the list then equals previous and nothing is
    // written.
    storeInvoiceCategs(previous);
}

// Expects the new list to be in the window's state already; previous serves both to detect a
// change and to restore the state when the write fails.
bool Coordination::storeInvoiceCategs(const QString& previous)
{
    TracedProc p(QStringLiteral("mnuInvoiceKinds_Click"));
    if (w.state.theInvoiceCategs == previous)
        return true;
    try {
        p.log(QStringLiteral("going to update invoiceCategs"));
        // There is no WHERE clause, so the list is written to every row of invoiceCategs.
        w.connections.executeSQL(p.name(), QStringLiteral("UPDATE invoiceCategs SET detail=?"),
                                 {w.state.theInvoiceCategs});
        p.log(QStringLiteral("updated invoiceCategs"));
    } catch (const platform::DbError& e) {
        // The file keeps its list; so does the window.
        w.state.theInvoiceCategs = previous;
        reportCoordinationError(p.name(), QStringLiteral("רשימת הסיווגים לא נשמרה בקובץ, והקובץ שומר את הרשימה הקודמת."), e);
        return false;
    }
    return true;
}

} // namespace coordination
