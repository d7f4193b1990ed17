// The target date of the coordination: the last day it covers. Moving it earlier cancels the
// links that reach beyond it (after one warning), unmarks the bank rows after it and greys
// them; moving it later whitens the rows between the old and the new date.
#include "coordination/Coordination.h"
#include "coordination/frmSetTargetDate.h"

#include "model/DisplayConstants.h"
#include "model/GridSetup.h"
#include "model/MainRowCells.h"
#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "shell/KeyboardLayouts.h"
#include "shell/frmMain.h"

namespace coordination {

using model::TracedProc;

// Lets the user pick a new target date and brings the links, marks and colours of the bank rows
// into line with it. The click handler switches to Hebrew for the dialog, restores the keyboard
// layout afterwards, and stops if the dialog was cancelled or the date is unchanged.
// applyTargetDate then cancels the links that reach past the date, unmarks the rows past it and
// recolours, in that order. The user can refuse only before the first link is cancelled, so a
// refusal has just the date and one flag to put back.
void Coordination::cmdSetTargetDate_Click()
{
    TracedProc p(QStringLiteral("cmdSetTargetDate_Click"), true);
    const QDate old = w.state.targetDate;
    const QString layout = w.keyboard ? w.keyboard->GetKeyboardLayoutName() : QString();
    w.switchToHebrew();
    frmSetTargetDate dlg(w.state.ipusDate, w.state.todayDate, &w);
    const std::optional<QDate> chosen = dlg.run(old);
    if (w.keyboard)
        w.keyboard->SetKbLayout(layout);
    if (!chosen || *chosen == old)
        return;
    applyTargetDate(*chosen);
}

bool Coordination::applyTargetDate(const QDate& newDate)
{
    TracedProc p(QStringLiteral("cmdSetTargetDate_Click"));
    auto& g = w.grid;
    const QDate old = w.state.targetDate;
    p.log(QStringLiteral("targetDate was changed from ") + model::shortDateText(old) + QStringLiteral(" to ")
          + model::shortDateText(newDate));
    w.state.targetDate = newDate;
    g.allowPaintAfterTargetDate = true;
    // Takes a grid row, which is one more than its index in bankRows, and answers false outside
    // the list. A row on the new date itself is not beyond it.
    auto beyond = [&](int row) {
        return row >= 1 && row <= bankRows.size() && bankRows[row - 1].date > newDate;
    };
    // The links that hold a bank row after the new date, asked about once.
    bool asked = false;
    // k advances past links that are kept. cancelRowLink takes a number counted from 1 and must
    // remove that entry: the next link then slides into place k, and without the removal the loop
    // would not end.
    for (int k = 0; k < g.rowLinks.size();) {
        const bool reaches = std::any_of(g.rowLinks[k].bankRows.cbegin(), g.rowLinks[k].bankRows.cend(), beyond);
        if (!reaches) {
            ++k;
            continue;
        }
        if (!asked) {
            const auto a = platform::msgBox(
                QStringLiteral("אם תשנה את תאריך ההתאמה לתאריך שמלאת, ")
                    + QStringLiteral("יבוטלו ההתאמה/ות שביצעת עם שורה/ות בבנק עם תאריך מאוחר יותר."),
                platform::MsgButtons::OKCancel, platform::MsgIcon::Exclamation,
                QStringLiteral("אזהרה"), true, &w);
            if (a != platform::MsgResult::OK) {
                w.state.targetDate = old;
                p.log(QStringLiteral("targetDate was changed back"));
                g.allowPaintAfterTargetDate = false;
                return false;
            }
            asked = true;
        }
        g.alreadyAsked = true;
        cancelRowLink(k + 1);
    }
    g.alreadyAsked = false;
    platform::FlexGrid* b = w.msfgBank;
    b->setRedraw(false);
    // The earlier values are saved so that a suspension already in force outlives this call. The
    // labels are refreshed once after the loops, when the flags are back.
    const bool savedSummary = g.suspendSummaryLabels;
    const bool savedBank = g.suspendBankRedraw;
    g.suspendSummaryLabels = true;
    g.suspendBankRedraw = true;
    // Runs over a copy, because unmarking may change paintedBankRows during the loop.
    for (int r : QList<int>(g.paintedBankRows))
        if (beyond(r))
            toggleBankRow(r, true);
    // Grey after the new date, white between the old and the new one.
    const int grey = platform::fromQColor(model::display::greyedBankRowColor);
    const int white = 0xFFFFFF;
    // Goes from the last row upwards and stops at the first row that neither date affects, so it
    // relies on date order. Moving from the 10th to the 20th greys a row of the 25th, whitens one
    // of the 15th and stops at the 10th.
    for (int r = std::min(int(bankRows.size()), b->rows() - 1); r >= 1; --r) {
        const QDate d = bankRows[r - 1].date;
        if (d > newDate) {
            // A mark cell that holds text keeps its colour.
            for (int c = model::colMark; c <= model::colType; ++c)
                if (c != model::colMark || b->textMatrix(r, model::colMark).isEmpty())
                    b->setCellBackColor(r, c, grey);
        } else if (d <= old) {
            break;
        } else {
            // Rows painted by a mark keep their colour; a row past the end of isBankRowPainted
            // counts as unpainted. The mark column has its own colour and is handled below.
            for (int c = model::colKind; c <= model::colType; ++c)
                if (r >= g.isBankRowPainted.size() || !g.isBankRowPainted[r])
                    b->setCellBackColor(r, c, white);
            if (b->textMatrix(r, model::colMark).isEmpty())
                b->setCellBackColor(r, model::colMark, platform::fromQColor(model::display::markColumnColor));
        }
        for (int c = model::colMark; c <= model::colType; ++c)
            b->setCellForeColor(r, c, 0);
    }
    g.suspendSummaryLabels = savedSummary;
    g.suspendBankRedraw = savedBank;
    if (refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
    refreshBankSummaryLabels();
    b->refresh();
    b->setRedraw(true);
    g.allowPaintAfterTargetDate = false;
    w.msfgMain->setFocus();
    return true;
}

} // namespace coordination
