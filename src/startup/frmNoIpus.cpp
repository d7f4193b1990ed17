/*
 * Asks when the cash-flow file was last reset against the bank account, and gives the choice back
 * as one text. The radio buttons and the date box share one state, whether OK is enabled: the date
 * choice needs a text that model::parseCellDate accepts, the first-line choice needs nothing. Only
 * cmdOK_Click sets m_answer, so a prompt closed in another way yields an empty text. ask puts the
 * question to platform::scriptedAnswer first and runs the dialog when that gives no answer.
 */
#include "startup/frmNoIpus.h"

#include "model/CellRules.h"
#include "platform/MessageBox.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmNoIpus::frmNoIpus(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmNoIpus"));
    setWindowTitle(QStringLiteral("שורת איפוס"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("מערכת הדונמר לא מצאה שורת איפוס בקובץ הדונמר שבחרת. ") + '\n'
                    + QStringLiteral("יש לבחור תאריך משוער בו נעשה איפוס אחרון מול חשבון הבנק.")
                    + '\n'
                    + QStringLiteral("אם לא תבחר תאריך, שורת האיפוס תעבור לשורה הראשונה בדונמר."));
    Label1->setWordWrap(true);

    optDate = new QRadioButton(QStringLiteral("תאריך"), this);
    optDate->setObjectName(QStringLiteral("optDate"));
    optDate->setChecked(true);
    txtDate = new QLineEdit(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtDate->installEventFilter(this);
    opt1stLine = new QRadioButton(QStringLiteral("השורה הראשונה בדונמר"), this);
    opt1stLine->setObjectName(QStringLiteral("opt1stLine"));
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->addWidget(optDate, 0, 0);
    grid->addWidget(txtDate, 0, 1);
    grid->addWidget(opt1stLine, 1, 0, 1, 2);
    auto* box = new QVBoxLayout(this);
    box->addWidget(Label1);
    box->addLayout(grid);
    box->addWidget(cmdOK, 0, Qt::AlignHCenter);

    connect(txtDate, &QLineEdit::textChanged, this, [this] { txtDate_Change(); });
    // clicked comes from the user's click and not from setChecked, so the setChecked in
    // eventFilter does not run optDate_Click and its setFocus.
    connect(opt1stLine, &QRadioButton::clicked, this, [this] { opt1stLine_Click(); });
    connect(optDate, &QRadioButton::clicked, this, [this] { optDate_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

QString frmNoIpus::ask(QWidget* owner)
{
    frmNoIpus dlg(owner);
    platform::MsgRequest request;
    request.title = dlg.windowTitle();
    request.text = dlg.Label1->text();
    request.buttons = platform::MsgButtons::OKCancel;
    request.rightToLeft = true;
    request.isInput = true;
    if (const std::optional<platform::MsgAnswer> a = platform::scriptedAnswer(request)) {
        if (a->result != platform::MsgResult::OK)
            return {};
        // A null text means OK without a date and picks the first line; an empty text that is not
        // null goes to the date check below.
        if (a->text.isNull())
            return QStringLiteral("*");
        return model::parseCellDate(a->text).isValid() ? a->text.trimmed() : QString();
    }
    dlg.exec();
    return dlg.answer();
}

bool frmNoIpus::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the date box picks the date option, because cmdOK_Click looks at opt1stLine first
    // and would return "*" for a typed date while that is checked.
    if (watched == txtDate && event->type() == QEvent::FocusIn) {
        optDate->setChecked(true);
        txtDate_Change();
    }
    return QDialog::eventFilter(watched, event);
}

void frmNoIpus::txtDate_Change()
{
    cmdOK->setEnabled(model::parseCellDate(txtDate->text()).isValid());
}

void frmNoIpus::opt1stLine_Click()
{
    if (opt1stLine->isChecked())
        cmdOK->setEnabled(true);
}

void frmNoIpus::optDate_Click()
{
    if (optDate->isChecked())
        txtDate->setFocus(Qt::OtherFocusReason);
    // Run here too, since a box that already has the focus gets no FocusIn, and OK may still be
    // enabled from the first-line choice.
    txtDate_Change();
}

void frmNoIpus::cmdOK_Click()
{
    m_answer = opt1stLine->isChecked() ? QStringLiteral("*") : txtDate->text();
    accept();
}
