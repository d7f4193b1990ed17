#pragma once
// The modeless find window: the text, the column (kind to type), "below the reset line" and,
// while the bank grid shows, which grid. Its arrows step the plain find through Find::doFind.
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mainwindow {

class Find;

class frmFind : public QWidget {
    Q_OBJECT
public:
    frmFind(Find& find, QWidget* owner);

    // Fills the dialog from the find state: the text (selected), the columns' headings with
    // the searched one chosen, the restriction, the grid options when the bank grid shows.
    void initForm(const QStringList& columnHeadings, bool showGridOptions);

    QLabel* lblWhat = nullptr;
    QLineEdit* txtWhat = nullptr;
    QLabel* lblCol = nullptr;
    QComboBox* cmbCols = nullptr;
    QCheckBox* chkOnlyBelowRed = nullptr;
    QFrame* frameWhere = nullptr;
    QRadioButton* optDunmar = nullptr;
    QRadioButton* optBank = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdPrev = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setWhatDirection();
    void txtWhat_Change();

    Find& m_find;
    bool m_filling = false;
};

} // namespace mainwindow
