/*
 * Edits one whole number in a modal dialog whose names, texts and bounds come from a
 * NumberSettingForm. run() fills the field and blocks in exec(); OK reads and checks the text,
 * hands the number to the store callback and closes. run() returns nothing, so the callback is the
 * only way a caller learns the number, and Cancel never calls it. The form is held by reference
 * and must outlive the dialog.
 */
#include "coordination/frmNumberSetting.h"

#include "coordination/TypedNumber.h"
#include "model/Trace.h"
#include "platform/MessageBox.h"
#include "platform/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace coordination {

frmNumberSetting::frmNumberSetting(const NumberSettingForm& form,
                                   std::function<void(int value)> store, QWidget* parent)
    : QDialog(parent), m_form(form), m_store(std::move(store))
{
    setObjectName(QLatin1String(form.formName));
    setWindowTitle(QString::fromUtf8(form.caption));
    // Measured from the window's title, so the title has to be set first.
    setMinimumWidth(platform::widthForTitle(this));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QString::fromUtf8(form.rangeText), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtValue = new QLineEdit(this);
    txtValue->setObjectName(QLatin1String(form.editName));
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(Label1);
    layout->addWidget(txtValue);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmNumberSetting::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmNumberSetting::run(int current)
{
    txtValue->setText(QString::number(current));
    txtValue->selectAll();
    txtValue->setFocus();
    exec();
}

void frmNumberSetting::cmdOK_Click()
{
    model::TracedProc p(QLatin1String(m_form.formName) + QStringLiteral(".cmdOK_Click"), true);
    const TypedNumber n = readTypedNumber(txtValue->text(), m_form.lower, m_form.upper);
    // Returning without accept() keeps exec() running. The field gets the focus back with its text
    // selected, so the next typing replaces the refused answer.
    if (n.verdict != NumberVerdict::Accepted) {
        platform::msgBox(n.verdict == NumberVerdict::NotANumber ? QStringLiteral("יש למלא מספר")
                                                                 : QString::fromUtf8(m_form.rangeText),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("שגיאה"), false, this);
        txtValue->setFocus();
        txtValue->selectAll();
        return;
    }
    // Calling an empty std::function would throw, so a dialog built without a callback just
    // closes. The store runs before accept(), so the value has been handed over by the time run()
    // returns.
    if (m_store)
        m_store(n.value);
    accept();
}

} // namespace coordination
