/*
 * Decides whether work with a file may go on, by comparing what the user types with the password
 * in the file's Defaults table. The dialog writes its result straight into the caller's string,
 * and getPassword shows it again until the text matches or the user cancels. askFilePassword runs
 * the same loop on a state of its own, and FilePasswords::allows puts a set of already passed
 * files in front of it.
 */
#include "shell/frmPassword.h"

#include "model/MainPublicState.h"
#include "platform/BusyCursor.h"
#include "platform/Connection.h"
#include "platform/MessageBox.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps a reference to userpassw, so that string must outlive the dialog.
frmPassword::frmPassword(QString& userpassw, QWidget* parent)
    : QDialog(parent), m_userpassw(userpassw)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("סיסמה"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("הכנס סיסמה עבור הקובץ:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText); // shows the file name
    txtPassw = new QLineEdit(this);
    txtPassw->setObjectName(QStringLiteral("txtPassw"));
    txtPassw->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Label2);
    v->addWidget(txtPassw);
    v->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// The text is stored before accept() because getPassword compares it as soon as exec() returns.
void frmPassword::cmdOK_Click()
{
    m_userpassw = txtPassw->text();
    m_canceled = false;
    accept();
}

void frmPassword::cmdCancel_Click()
{
    reject();
}

// Overridden because Esc and the window's close button also end here in a QDialog, so every way of
// cancelling leaves the same marker text and flag as the button.
void frmPassword::reject()
{
    m_userpassw = QString::fromLatin1(kPasswordCanceled);
    m_canceled = true;
    QDialog::reject();
}

namespace shell {

bool getPassword(MainPublicState& state, platform::Connection& conn, const QString& fileName,
                 QWidget* parent)
{
    model::TracedProc p(QStringLiteral("getPassword"));
    p.log(QStringLiteral("going to get password from DB for file -->") + fileName
          + QStringLiteral("<--"));
    const std::optional<platform::Row> row =
        conn.queryOne(QStringLiteral("SELECT Password FROM Defaults"));
    p.log(QStringLiteral("got password from DB"));
    // No row, a null and an empty text all mean that the file has no password: the result is true,
    // no dialog appears and state.userpassw keeps its earlier value.
    if (!row || row->isNull(QStringLiteral("Password"))) {
        p.log(QStringLiteral("it's null"));
        return true;
    }
    const QString stored = row->text(QStringLiteral("Password"));
    if (stored.isEmpty())
        return true;

    for (;;) {
        p.log(QStringLiteral("going to show frmPassword"));
        // A new dialog is built for each attempt, so the field starts empty after a wrong
        // password.
        frmPassword dlg(state.userpassw, parent);
        dlg.Label2->setText(fileName);
        const platform::PromptCursor pointer;   // asked in the middle of a busy run
        dlg.exec();
        // Tested before the comparison, since after a cancel state.userpassw holds the marker and
        // not something the user typed.
        if (dlg.canceled())
            return false;
        if (state.userpassw == stored) {
            p.log(QStringLiteral("correct"));
            return true;
        }
        p.log(QStringLiteral("incorrect"));
        platform::msgBox(QStringLiteral("הסיסמה שגויה"), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, QStringLiteral("דונמר"), true, parent);
    }
}

bool getPassword(frmMain& window, platform::Connection& conn, const QString& fileName)
{
    return getPassword(window.state, conn, fileName, &window);
}

bool askFilePassword(platform::Connection& conn, const QString& shortName, QWidget* parent)
{
    // A local state takes the typed text, so the main window's userpassw is not overwritten when
    // another file is asked about.
    MainPublicState prompt;
    const bool ok = getPassword(prompt, conn, shortName, parent);
    prompt.userpassw.fill(QLatin1Char(' '));
    return ok;
}

namespace {

// Brings different spellings of one path to a single key, for example "x/../b" and "b", and
// follows symbolic links. canonicalFilePath is empty for a file that does not exist, hence the
// absolute path as a fallback.
QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

bool FilePasswords::allows(platform::Connection& conn, const QString& path, QWidget* parent)
{
    const QString key = fileKey(path);
    // The file open in the main window counts as passed without being in the set.
    if (m_passed.contains(key)
        || (!m_main.currentFilePath.isEmpty() && fileKey(m_main.currentFilePath) == key))
        return true;
    if (!askFilePassword(conn, model::getShortFileName(path), parent))
        return false;
    // Reached only after success, so a cancelled file is asked about again next time, while a file
    // without a password is remembered too and not queried again.
    m_passed.insert(key);
    return true;
}

} // namespace shell
