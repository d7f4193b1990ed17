/*
 * Asks for a target file and for move or copy, then hands both to moveOrCopyRows. cmdOK starts
 * disabled and is enabled once cmdBrowse_Click has accepted a target, so cmdOK_Click can count on
 * targetFilePath being set. The source is the file open in the main window.
 */
#include "consolidation/frmMoveOrCopy.h"

#include "consolidation/MoveOrCopy.h"
#include "consolidation/TransferFiles.h"
#include "model/Trace.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace consolidation {

using model::TracedProc;

frmMoveOrCopy::frmMoveOrCopy(frmMain& window) : QDialog(&window), w(window)
{
    TracedProc p(QStringLiteral("Form_Load of frmMoveOrCopy"));
    setObjectName(QStringLiteral("frmMoveOrCopy"));
    setWindowTitle(QStringLiteral("העברת/העתקת תנועות"));
    setLayoutDirection(Qt::RightToLeft);

    // Object names let a widget be found by name from outside; the lambda only sets them and does
    // not take ownership.
    auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    Label3 = new QLabel(QStringLiteral("נא בחר קובץ יעד אליו יועברו השורות הנבחרות:"), this);
    named(Label3, "Label3");
    txtFileName = new QLineEdit(this);
    named(txtFileName, "txtFileName");
    txtFileName->setReadOnly(true);
    cmdBrowse = new QPushButton(QStringLiteral("עיון..."), this);
    named(cmdBrowse, "cmdBrowse");
    optMove = new QRadioButton(QStringLiteral("העבר (השורות ימחקו מקובץ המקור)"), this);
    named(optMove, "optMove");
    optCopy = new QRadioButton(QStringLiteral("העתק (השורות ישארו בקובץ המקור)"), this);
    named(optCopy, "optCopy");
    optMove->setChecked(true);
    Label1 = new QLabel(QStringLiteral("יועברו/יועתקו רק שורות שהתאריך שלהן מאוחר מתאריכי האיפוס "
                                       "של קובץ המקור וקובץ היעד"),
                        this);
    named(Label1, "Label1");
    Label1->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    named(cmdOK, "cmdOK");
    // There is no target yet. cmdBrowse_Click enables the button and nothing here disables it
    // again, because an accepted target can be replaced but not cleared.
    cmdOK->setEnabled(false);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    named(cmdCancel, "cmdCancel");

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFileName, 1);
    fileRow->addWidget(cmdBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label3);
    v->addLayout(fileRow);
    v->addWidget(optMove);
    v->addWidget(optCopy);
    v->addWidget(Label1);
    v->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 220);
}

void frmMoveOrCopy::cmdBrowse_Click()
{
    TracedProc p(QStringLiteral("cmdBrowse_Click of frmMoveOrCopy"), true);
    const auto chosen = chooseCashFlowFile(this, QStringLiteral("בחר קובץ יעד:"), targetFilePath);
    // A cancelled choice or the same path again changes nothing, so an earlier target and the
    // enabled OK button stay.
    if (!chosen || *chosen == targetFilePath)
        return;
    // Tested before targetFilePath is assigned: a refused choice leaves the former target in
    // force, and the rows cannot be sent to the file they come from.
    if (isSameFile(*chosen, w.state.currentFilePath)) {
        platform::msgBox(QStringLiteral("קובץ המקור הוא גם קובץ היעד"), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, QStringLiteral("שגיאה"), false, this);
        cmdBrowse->setFocus();
        return;
    }
    targetFilePath = *chosen;
    txtFileName->setText(model::getShortFileName(targetFilePath));
    cmdOK->setEnabled(true);
    cmdOK->setFocus();
}

void frmMoveOrCopy::cmdOK_Click()
{
    TracedProc p(QStringLiteral("cmdOK_Click of frmMoveOrCopy"), true);
    // The dialog disappears before the work starts, but the object still lives, so optMove and
    // targetFilePath can be read for the call.
    hide();
    moveOrCopyRows(w, targetFilePath, optMove->isChecked());
    // The dialog ends as accepted whatever moveOrCopyRows did; its outcome is not looked at here,
    // so a caller cannot take acceptance as proof that rows were written.
    accept();
}

} // namespace consolidation
