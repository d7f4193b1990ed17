#pragma once
// The grid's type-ahead type field (typeAheadCombo): the editor txtCombo laid over the type
// cell and the list cmbTypes under it, holding the types of the line's side with their
// categories. Typed text completes to the first type that begins with it, the completed tail
// selected; Backspace/Delete over a selection stops one completion; arrows walk the list; a
// click puts the type into the cell. Also the colour list cmbColors beside the grid: a choice
// colours the line's date, reference and detail and stores the colour name in memo.
#include <QObject>
#include <QString>

class frmMain;
class QLineEdit;
class QListWidget;

namespace maingrid {

class CellCommit;

class TypeField : public QObject {
    Q_OBJECT
public:
    TypeField(frmMain& window, CellCommit& commit);

    QLineEdit* txtCombo = nullptr;     // objectName "txtCombo"
    QListWidget* cmbTypes = nullptr;   // objectName "cmbTypes"

    // The type branch of GridEdit (keyAscii 94 "^" or 13: the cell's text, all selected).
    void open(int keyAscii);
    bool isOpen() const;
    QString editorText() const;
    void hideField();

    void txtCombo_Change();
    void doSearch();
    // Returns true when the key was handled here.
    bool cmbTypes_KeyDown(int keyCode, int shift);
    void cmbTypes_Click();
    void cmbColors_Click();
    // Timer1's tick after an arrow key: the editor's whole text selected again, Hebrew typing.
    void Timer1_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leaveSteps();
    void selectEntry(int index);
    frmMain& w;
    CellCommit& m_commit;
};

} // namespace maingrid
