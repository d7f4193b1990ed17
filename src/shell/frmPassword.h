#pragma once
// The file password prompt (modal, caption "סיסמה") and getPassword, which asks it until the user
// types the file's password or cancels.
//
// The answer of the prompt is its button, never its text: OK hands over whatever was typed (also
// the text "(canceled)"), while Cancel, Escape and the window's close box all cancel. The stored
// password and the typed text are never traced or shown.
#include <QDialog>
#include <QSet>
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

namespace shell {

// True when the file may be opened: it has no password (Null or empty), or the user typed it
// exactly (case-sensitive). False when the user cancelled. Errors of the query (no Defaults table
// or Password field) reach the caller.
bool getPassword(MainPublicState& state, platform::Connection& conn, const QString& fileName,
                 QWidget* parent = nullptr);
// The main window's getPassword.
bool getPassword(frmMain& window, platform::Connection& conn, const QString& fileName);

// getPassword for a file that a window other than the main one opens (shortName in the prompt):
// the typed text is kept in a state of its own, never in the main window's, and cleared after.
bool askFilePassword(platform::Connection& conn, const QString& shortName, QWidget* parent);

// The files that one window has let through their passwords, so that each is asked once for the
// life of the window. The file open in the main window passed its password when it was opened
// and is not asked again.
class FilePasswords {
public:
    explicit FilePasswords(const MainPublicState& mainState) : m_main(mainState) {}
    // True when the file at path, open on conn, may be read and written: it has no password, it
    // is the main window's file, it passed before in this window, or the user types it now
    // (askFilePassword). False when the user cancelled.
    bool allows(platform::Connection& conn, const QString& path, QWidget* parent);

private:
    const MainPublicState& m_main;
    QSet<QString> m_passed;   // canonical paths
};

} // namespace shell