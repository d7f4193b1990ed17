#pragma once
// The forecast pick list "הורדה מצפי הוצאות": a field with an arrow button and, under it, the list
// of forecast lines shown as a page in a browser (`wb`). The page is set from memory (no file in
// the temp folder): a shell page with the row handlers, whose body then takes the pick-list
// text `tx`, right to left. The list is sized from its table and placed under the field; it
// stays hidden until it is placed and its row clicks reach the window. A row click comes
// through the page-event bridge (clsForward) to cellEventHandler, which takes the row only when
// it is one of the list's rows, and enables OK. OK hands the row to the main window's rwIndex;
// Cancel, Esc and the close box leave it as the caller set it (-1).
//
// Controls by objectName: Picture2 (Label1, txt1, imgArrow), wb, cmdOK, cmdCancel.
#include "platform/Lifetime.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QWebEngineView;
class clsForward;
struct MainPublicState;

namespace forecast {

// Where the list goes (twips, in the window): from the table's client height and width and the
// block's scroll height (pixels), at 15 twips per pixel. At most as tall as laid out (1440),
// else the table's height plus 60; 19 pixels wider when the list scrolls; its right edge 30
// twips right of the field's, its top 15 twips under the field.
struct PickListPlace {
    int left = 0, top = 0, width = 0, height = 0;
};
PickListPlace pickListPlace(int tableHeightPx, int tableWidthPx, int blockScrollHeightPx);

class frmSubtractFromTzefi : public QDialog {
    Q_OBJECT
public:
    // rowCount: the number of rows in tx; a page value outside 0 .. rowCount - 1 is ignored.
    frmSubtractFromTzefi(MainPublicState& state, const QString& tx, qsizetype rowCount,
                         QWidget* parent);
    ~frmSubtractFromTzefi() override;

    QWebEngineView* browser() const { return wb; }
    qsizetype chosenRow() const { return m_chosenRow; }

public slots:
    void cellEventHandler(const QString& value);

private:
    void wb_DocumentComplete(bool ok);
    void placeList(int tableHeightPx, int tableWidthPx, int blockScrollHeightPx);
    void tryHook();
    void imgArrow_Click();
    void cmdOK_Click();

    MainPublicState& m_state;
    QString tx;
    qsizetype m_rowCount = 0;
    qsizetype m_chosenRow = -1;
    bool m_placed = false;
    bool m_listHidden = false;   // hidden by the arrow button
    clsForward* pickListForwarder = nullptr;
    QWidget* Picture2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txt1 = nullptr;
    QToolButton* imgArrow = nullptr;
    QWebEngineView* wb = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTimer* timerHook = nullptr;
    // Last: its page's answers (given as it is deleted with the dialog) reach it only while it
    // lives.
    platform::Lifetime m_life{this};
};

} // namespace forecast
