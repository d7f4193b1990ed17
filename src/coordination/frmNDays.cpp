#include "coordination/frmNDays.h"

#include "coordination/DownloadDays.h"
#include "model/MainPublicState.h"
#include "model/Trace.h"
#include "platform/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace coordination {

frmNDays::frmNDays(MainPublicState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmNDays"));
    setWindowTitle(QStringLiteral("מספר הימים למשיכה"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("על המספר להיות בין 10 ל- 90"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtNDays = new QLineEdit(this);
    txtNDays->setObjectName(QStringLiteral("txtNDays"));
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(Label1);
    layout->addWidget(txtNDays);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmNDays::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmNDays::run()
{
    txtNDays->setText(QString::number(m_state.nDays));
    txtNDays->selectAll();
    txtNDays->setFocus();
    exec();
}

void frmNDays::cmdOK_Click()
{
    globals::TracedProc p(QStringLiteral("frmNDays.cmdOK_Click"), true);
    const DaysAnswer a = parseDownloadDays(txtNDays->text());
    if (a.verdict != DaysVerdict::Accepted) {
        platform::msgBox(a.verdict == DaysVerdict::NotANumber
                             ? QStringLiteral("יש למלא מספר")
                             : QStringLiteral("על המספר להיות בין 10 ל- 90"),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("שגיאה"), false, this);
        txtNDays->setFocus();
        txtNDays->selectAll();
        return;
    }
    m_state.nDays = qint16(a.days);
    try {
        platform::Connection& cn = *m_state.cn;
        if (!cn.columnExists(QStringLiteral("Defaults"), QStringLiteral("NDays")))
            cn.execute(QStringLiteral("ALTER TABLE Defaults ADD NDays INTEGER"));
        cn.execute(QStringLiteral("UPDATE Defaults SET NDays=?"), {a.days});
    } catch (const platform::DbError& e) {
        p.log(e.message());
    }
    accept();
}

} // namespace coordination
