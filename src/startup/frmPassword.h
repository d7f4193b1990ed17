#pragma once
// The file password prompt (modal, caption "סיסמה") and getPassword, which asks it until the user
// types the file's password or cancels.
//
// The answer of the prompt is its button, never its text: OK hands over whatever was typed (also
// the text "(canceled)"), while Cancel, Escape and the window's close box all cancel. The stored
// password and the typed text are never traced or shown.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class frmMain;
struct MainPublicState;

namespace platform {
class Connection;
}

// The public text userpassw holds this after a cancel.
inline constexpr const char* kPasswordCanceled = "(canceled)";

class frmPassword : public QDialog {
    Q_OBJECT
public:
    // userpassw receives the answer: the typed text on OK, "(canceled)" on any cancel.
    frmPassword(QString& userpassw, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;      // the file's name
    QLineEdit* txtPassw = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
    // True once the prompt was cancelled (Cancel, Escape or the close box).
    bool canceled() const { return m_canceled; }

    void reject() override;   // Escape and the close box: a cancel

private:
    QString& m_userpassw;
    bool m_canceled = true;   // until OK is pressed
};

namespace startup {

// True when the file may be opened: it has no password (Null or empty), or the user typed it
// exactly (case-sensitive). False when the user cancelled. Errors of the query (no Defaults table
// or Password field) reach the caller.
bool getPassword(MainPublicState& state, platform::Connection& conn, const QString& fileName,
                 QWidget* parent = nullptr);
// The main window's getPassword.
bool getPassword(frmMain& window, platform::Connection& conn, const QString& fileName);

} // namespace startup
