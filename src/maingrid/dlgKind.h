#pragma once
// The kind picker "בחר סיווג": the income kinds (right, lstKind_1 under "הכנסות") and the
// expense kinds (left, lstKind_0 under "הוצאות"), each entry the kind as the grid shows it
// (sign last), a blank and its description. Choosing an entry (by mouse or keyboard) puts the
// kind into chosenKind, clears kindDlgCanceled and closes the dialog; Esc closes it with
// kindDlgCanceled left set.
#include <QDialog>

#include <optional>

class QListWidget;
class QGroupBox;
class frmMain;
struct MainPublicState;

class dlgKind : public QDialog {
    Q_OBJECT
public:
    dlgKind(MainPublicState& state, QWidget* parent);

    // Refills both lists from the kinds and descriptions (kind order), preselects `chosen`
    // (shown form) when it is one of them.
    void fill(const QStringList& categories, const QStringList& descs, const QString& chosen);
    void lstKind_Click(int index);

    QListWidget* lstKind[2] = {nullptr, nullptr};
    QGroupBox* frameList[2] = {nullptr, nullptr};

    // The dialog of this window, created on first use and kept.
    static dlgKind& of(frmMain& window);

private:
    MainPublicState& m_state;
    bool m_filling = false;
};

// Fills the picker with the window's kinds, preselects shownKind (sign last) and shows it
// modally; the chosen kind as the picker shows it (also left in chosenKind), or nothing when it
// was cancelled.
std::optional<QString> pickKind(frmMain& window, const QString& shownKind);

// Fills and shows the picker for the current line of msfgMain (kindText: the kind as the cell
// shows it); a kind whose sign contradicts the line's amount is refused and the picker opens
// again; a valid choice goes into the cell, is committed, and the date cell becomes current.
void doKindDlg(frmMain& window, const QString& kindText);
