/*
 * Asks two yes/no questions about a line and hands the answers back through the shared
 * MainPublicState, not through a return value. The constructor leaves both boxes unticked and
 * enabled, so preset has to run before the dialog is shown. From then on a click on the first box
 * switches the second on or off, and closing goes either through accept or through the overridden
 * reject, which write different fields of the state.
 */
#include "forecast/frmTzefi.h"

#include "model/MainPublicState.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace forecast {

frmTzefi::frmTzefi(MainPublicState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmTzefi"));
    setWindowTitle(QStringLiteral("שורת צפי"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    chkTzefiLine = new QCheckBox(QStringLiteral("שורת צפי"), frame);
    chkTzefiLine->setObjectName(QStringLiteral("chkTzefiLine"));
    chkAutoSubtract = new QCheckBox(QStringLiteral("הורדה אוטומטית של תנועות מיבוא חיצוני"), frame);
    chkAutoSubtract->setObjectName(QStringLiteral("chkAutoSubtract"));
    auto* boxes = new QVBoxLayout(frame);
    boxes->addWidget(chkTzefiLine);
    boxes->addWidget(chkAutoSubtract);

    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Right to left: the first button added stands on the right.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* page = new QVBoxLayout(this);
    page->addWidget(frame);
    page->addLayout(buttons);

    connect(chkTzefiLine, &QCheckBox::clicked, this, [this] { chkTzefiLine_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmTzefi::preset(bool isTzefi, qint16 relate)
{
    chkTzefiLine->setChecked(isTzefi);
    chkAutoSubtract->setChecked(isTzefi && relate == 99);
    // setChecked does not emit clicked, so chkTzefiLine_Click does not run here and the enabled
    // state has to be set directly.
    chkAutoSubtract->setEnabled(isTzefi);
}

void frmTzefi::chkTzefiLine_Click()
{
    chkAutoSubtract->setEnabled(chkTzefiLine->isChecked());
}

void frmTzefi::cmdOK_Click()
{
    m_state.wasTzefiChecked = chkTzefiLine->isChecked();
    // Read even when the box is disabled, so it can be true beside a false wasTzefiChecked.
    m_state.wasAutoSubtractChecked = chkAutoSubtract->isChecked();
    accept();
}

void frmTzefi::cmdCancel_Click()
{
    reject();
}

void frmTzefi::reject()
{
    // This class only sets the flag and OK leaves it as it is, so a caller that tests it has to
    // clear it before the dialog opens.
    m_state.didCancelTzefi = true;
    QDialog::reject();
}

} // namespace forecast
