#pragma once
// The about window: the program folder's about page, with the version line written into its
// `spnVer` element each time the page has loaded, and a close button.
#include <QDialog>

class QPushButton;
class QWebEngineView;

namespace mainwindow {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);

    QWebEngineView* wb = nullptr;
    QPushButton* cmdClose = nullptr;

    // "גרסה: " and the version text.
    static QString versionLine();

private:
    void wb_NavigateComplete2(bool ok);
};

} // namespace mainwindow
