/*
 * Lets the user pick one of the window's kinds from an income and an expense list and puts the
 * choice into the current grid line. The doKindDlg function loops over pickKind, which refills the
 * one dialog kept per window, runs it modally and then reads the outcome from the shared window
 * state, chosenKind and kindDlgCanceled. A choice in either list writes that state and hides the
 * dialog, which ends the modal run. The cancel flag has to be raised before the dialog runs,
 * because a choice only lowers it.
 */
#include "maingrid/dlgKind.h"

#include "model/CellRules.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "platform/FittedItemDelegate.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/DisplayConstants.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

dlgKind::dlgKind(MainPublicState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    // The lookup in of() finds the dialog by this name, so the two must stay the same; otherwise
    // each call would build another dialog.
    setObjectName(QStringLiteral("dlgKind"));
    setWindowTitle(QStringLiteral("בחר סיווג"));
    setLayoutDirection(Qt::RightToLeft);
    auto* frameLists = new QFrame(this);
    frameLists->setObjectName(QStringLiteral("frameLists"));
    auto* h = new QHBoxLayout(frameLists);
    const char* captions[2] = {"הכנסות", "הוצאות"};
    for (int f = 0; f < 2; ++f) {
        frameList[f] = new QGroupBox(QString::fromUtf8(captions[f]), frameLists);
        frameList[f]->setObjectName(QStringLiteral("frameList_%1").arg(f));
        auto* v = new QVBoxLayout(frameList[f]);
        const int li = f == 0 ? 1 : 0;   // frameList(0) holds the income list lstKind(1)
        lstKind[li] = new QListWidget(frameList[f]);
        lstKind[li]->setObjectName(QStringLiteral("lstKind_%1").arg(li));
        // An entry too wide keeps its beginning and ends with "…"; a tooltip shows it whole.
        lstKind[li]->setItemDelegate(new platform::FittedItemDelegate(lstKind[li]));
        lstKind[li]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lstKind[li]->setResizeMode(QListView::Adjust);
        QPalette pal = lstKind[li]->palette();
        pal.setColor(QPalette::Base, model::display::listBackColor);
        lstKind[li]->setPalette(pal);
        v->addWidget(lstKind[li]);
        h->addWidget(frameList[f]);   // right to left: the first frame is the right-hand one
        // A selection by the mouse or the keyboard chooses; the current row that a list sets
        // for itself when it gets the focus does not.
        connect(lstKind[li], &QListWidget::itemSelectionChanged, this, [this, li] {
            if (!m_filling && isVisible() && !lstKind[li]->selectedItems().isEmpty())
                lstKind_Click(li);
        });
        // A click on the entry that fill() preselected changes no selection, so the handler above
        // stays silent. This one lets the user confirm the kind already shown.
        connect(lstKind[li], &QListWidget::itemClicked, this, [this, li] {
            if (!m_filling)
                lstKind_Click(li);
        });
    }
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frameLists);
    resize(520, 360);
}

dlgKind& dlgKind::of(frmMain& window)
{
    if (auto* d = window.findChild<dlgKind*>(QStringLiteral("dlgKind")))
        return *d;
    // The window is the parent, so it owns the dialog and deletes it along with itself.
    return *new dlgKind(window.state, &window);
}

void dlgKind::fill(const QStringList& categories, const QStringList& descs, const QString& chosen)
{
    // Clearing the lists and setting their rows changes selections. While this flag is up both
    // handlers ignore that, so filling does not count as a choice.
    m_filling = true;
    for (QListWidget* l : lstKind)
        l->clear();
    for (int i = 0; i < categories.size(); ++i) {
        // The blank matters: the text before the first one is read back as the kind, both for the
        // preselection below and in lstKind_Click. With fewer descriptions than kinds, value(i)
        // gives an empty text.
        const QString entry = model::FormatKind(categories[i]) + QLatin1Char(' ') + descs.value(i);
        (categories[i].startsWith(QLatin1Char('+')) ? lstKind[1] : lstKind[0])->addItem(entry);
    }
    for (QListWidget* l : lstKind)
        l->setCurrentRow(-1);
    if (!chosen.isEmpty()) {
        bool found = false;
        // The expense list is searched first and the first match wins. A kind found in neither
        // leaves both lists without a selection.
        for (int li : {0, 1}) {
            for (int r = 0; r < lstKind[li]->count() && !found; ++r)
                if (lstKind[li]->item(r)->text().section(QLatin1Char(' '), 0, 0) == chosen) {
                    lstKind[li]->setCurrentRow(r);
                    found = true;
                }
            if (found)
                break;
        }
    }
    m_filling = false;
}

void dlgKind::lstKind_Click(int index)
{
    QListWidget* l = lstKind[index];
    QListWidgetItem* item = l->selectedItems().isEmpty() ? l->currentItem() : l->selectedItems().first();
    if (!item)
        return;
    m_state.kindDlgCanceled = false;
    m_state.chosenKind = item->text().section(QLatin1Char(' '), 0, 0);
    hide();
}

std::optional<QString> pickKind(frmMain& w, const QString& shownKind)
{
    // After a cancel chosenKind still holds this value; the result tells the caller that nothing
    // was picked.
    w.state.chosenKind = shownKind;
    dlgKind& dlg = dlgKind::of(w);
    dlg.fill(w.grid.classification.categories, w.grid.classification.categoryDescs, w.state.chosenKind);
    w.state.kindDlgCanceled = true;
    dlg.exec();
    if (w.state.kindDlgCanceled)
        return std::nullopt;
    return w.state.chosenKind;
}

void doKindDlg(frmMain& w, const QString& kindText)
{
    using namespace model;
    model::TracedProc p(QStringLiteral("doKindDlg"));
    for (;;) {
        if (!pickKind(w, kindText))
            return;
        platform::FlexGrid* g = w.msfgMain;
        // Grid row 1 is lines[0]. If the current row has no line behind it, the choice is dropped.
        const int i = g->row() - 1;
        if (i < 0 || i >= w.grid.lines.size())
            return;
        const lineRecord& line = w.grid.lines[i];
        // The picker's form has its sign last, while the tests below look at the first character,
        // so the kind goes through FormatKind first. A plus kind on a line with out = 250 is
        // refused; a line with both amounts 0 takes either sign.
        const QString k = model::FormatKind(w.state.chosenKind);
        QString refusal;
        if (k.startsWith(QLatin1Char('+')) && line.out > 0)
            refusal = model::msgPlusKindOnExpense;
        else if (k.startsWith(QLatin1Char('-')) && line.In > 0)
            refusal = model::msgMinusKindOnIncome;
        if (!refusal.isEmpty()) {
            platform::msgBox(refusal, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                             QStringLiteral("שגיאה"), false, &w);
            continue;   // the picker opens again as it was
        }
        // The text must be in the cell before the leave step commits it, and the column moves only
        // after that, so that the enter step already sees the date cell.
        g->setText(w.state.chosenKind);
        w.call_msfgMainLeaveCell();
        g->setCol(model::colKind + 1);
        w.call_msfgMainEnterCell();
        return;
    }
}
