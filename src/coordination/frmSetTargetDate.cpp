/*
 * Asks for a date and checks it in two stages. Each text change enables OK only for text that
 * reads as a date; the click then compares that date with the reset date and today. An accepted
 * date travels through m_chosen to run(), which returns it after exec() ends. Both limits are
 * copied in the constructor, so a change to either needs a new dialog.
 */
#include "coordination/frmSetTargetDate.h"

#include "coordination/CoordinateRules.h"
#include "model/CellRules.h"
#include "model/MainRowCells.h"
#include "model/Trace.h"
#include "platform/MessageBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace coordination {

frmSetTargetDate::frmSetTargetDate(const QDate& ipusDate, const QDate& today, QWidget* parent)
    : QDialog(parent), m_ipusDate(ipusDate), m_today(today)
{
    setObjectName(QStringLiteral("frmSetTargetDate"));
    setWindowTitle(QStringLiteral("קבע תאריך התאמה"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    txtDate = new QLineEdit(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(txtDate);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(txtDate, &QLineEdit::textChanged, this, &frmSetTargetDate::txtDate_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmSetTargetDate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<QDate> frmSetTargetDate::run(const QDate& current)
{
    // Clears the date of an earlier run, so that only a date accepted in this one can be returned.
    m_chosen = QDate();
    // Setting a different text fires textChanged, which also brings the OK button's state up to
    // date.
    txtDate->setText(model::shortDateText(current));
    txtDate->selectAll();
    txtDate->setFocus();
    if (exec() != QDialog::Accepted || !m_chosen.isValid())
        return std::nullopt;
    return m_chosen;
}

void frmSetTargetDate::txtDate_Change()
{
    cmdOK->setEnabled(model::parseCellDate(txtDate->text()).isValid());
}

void frmSetTargetDate::cmdOK_Click()
{
    model::TracedProc p(QStringLiteral("frmSetTargetDate.cmdOK_Click"), true);
    const QDate d = model::parseCellDate(txtDate->text());
    // Needed besides the disabled button: textChanged has not fired on a new dialog whose text
    // never changed, and OK starts enabled.
    if (!d.isValid())
        return;
    QString refusal;
    // Only Accepted closes the dialog. The other verdicts choose a message and fall through to the
    // box below, after which the typed text remains for correction.
    switch (targetDateVerdict(d, m_ipusDate, m_today)) {
    case TargetDateVerdict::Accepted:
        m_chosen = d;
        accept();
        return;
    case TargetDateVerdict::NotAfterReset:
        refusal = QStringLiteral("יש למלא תאריך מאוחר מתאריך האיפוס הנוכחי");
        break;
    case TargetDateVerdict::NotBeforeToday:
        refusal = QStringLiteral("יש למלא תאריך מוקדם מ: ") + model::shortDateText(m_today);
        break;
    }
    platform::msgBox(refusal, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     QStringLiteral("שגיאה"), false, this);
    txtDate->setFocus();
}

} // namespace coordination
