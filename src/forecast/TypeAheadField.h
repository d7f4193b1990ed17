#pragma once
// The type-ahead classification field: a display field, an editor laid over it while editing, a
// list of the allowed values under it, a ▼ button and a 100 ms timer that selects the editor's
// text again after Up or Down. The rules live in TypeAheadModel; this widget shows its state
// and feeds it the keys. The host supplies the items, the bound value, the check and the
// message; it is told when a value was committed.
//
// Keys in the open editor: characters complete, Backspace/Delete of the completed tail suspend
// one completion, Up/Down browse, Enter/Tab take the text and check it, Esc restores the bound
// value (and goes no further, so the dialog stays open), F2 shows the last value. Leaving the
// editor for another control commits its text as Enter does.
//
// Debug trace: the field writes the lines of its family, named after its editor and list
// ("txtCombo", "cmbTypes"; "txtComboColor", "cmbColors"; "txtComboJump", "cmbJumps"): the
// editor's changes ("<editor>_Change"), the completion ("doSearch" + family), the opening
// ("GridEdit" + family; Names::openName names its procedure and first line), a list click
// ("<list>_Click") and each key typed in the editor ("user typed", "user Colord", "user Jumpd").
#include "forecast/TypeAheadModel.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QTimer;
class QToolButton;

namespace forecast {

class TypeAheadField : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString display, editor, list, button, timer;
        // The opening's procedure name in the trace and in its first line ("gridEdit" in the
        // add-line dialog); empty (left out): "GridEdit" + the family.
        QString openName = {};
    };
    TypeAheadField(const Names& names, QWidget* parent);

    // The items to list for the display text, and the item to select first.
    std::function<QStringList(const QString& displayText, int* preselected)> itemsFor;
    std::function<QString(const QString&)> trimItem;     // item -> value
    std::function<bool(const QString&)> isAllowed;       // the check when the field is left
    QString refusedMessage;
    std::function<QString()> lastValue;                  // F2; empty function: no F2
    std::function<void(const QString&)> recordLast;      // a committed value; may be empty

    // The host's accepted value.
    QString bound() const { return m_bound; }
    void setBound(const QString& value);                 // also shows it
    QString displayText() const;
    QLineEdit* display() const { return m_display; }
    QLineEdit* editor() const { return m_editor; }
    QListWidget* list() const { return m_list; }
    QToolButton* button() const { return m_button; }
    bool isOpen() const { return m_model.isOpen(); }

    // Opens the editor as a typed character does (a null character: with the display text).
    void open(QChar typed = QChar());
    // Closes an open editor as Enter does, then checks the shown text once more. True when the
    // shown text is what the field holds (or blank).
    bool commitPending();

signals:
    void committed();        // Enter or an item click took a value
    void enterPressed();     // after Enter's commit: the host moves the focus on

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The family's part of the trace names: "" (type), "Color" or "Jump".
    QString family() const;
    void trace(const QString& procName, const QString& line) const;
    void traceChange(const QString& text, bool byCode) const;
    void traceSearch(const TypeAheadModel::Search& search) const;
    bool editorKey(int key, const QString& text);
    void showModel();
    void commitEditor(bool viaEnter);
    void cancelEditor();
    void hideEditor();
    bool check();            // the leave check; false when refused
    void itemClicked(int row);

    Names m_names;
    TypeAheadModel m_model;
    QString m_bound;
    QLineEdit* m_display = nullptr;
    QLineEdit* m_editor = nullptr;
    QListWidget* m_list = nullptr;
    QToolButton* m_button = nullptr;
    QTimer* m_timer = nullptr;
    bool m_settingByCode = false;
    bool m_checking = false;
    bool m_reopenOnChange = false;
};

} // namespace forecast
