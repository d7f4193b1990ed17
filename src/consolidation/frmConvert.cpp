/*
 * Edits a currency conversion as one signed number. The constructor turns the sign of the given
 * factor into a radio button and a field. While the dialog is open, the event filter ties each
 * field to its button and checks a field that is left. cmdOK_Click checks the field of the chosen
 * button once more, now refusing a blank, and turns button and field back into a signed factor. A
 * refused number keeps the dialog open; Cancel leaves m_factor as it was.
 */
#include "consolidation/frmConvert.h"

#include "consolidation/BankReportMath.h"
#include "model/Trace.h"
#include "platform/MessageBox.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace consolidation {

namespace {

// The user's locale is tried first and plain C notation second, so 1.5 is still read where the
// locale has another decimal sign. Blank or unreadable text gives no value, and the sign is left
// to the caller to judge.
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

void convertError(QWidget* parent, const QString& text)
{
    platform::msgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     QStringLiteral("שגיאה"), false, parent);
}

} // namespace

frmConvert::frmConvert(double factor, QWidget* parent) : QDialog(parent)
{
    model::TracedProc p(QStringLiteral("initConversionDialog"));
    setObjectName(QStringLiteral("frmConvert"));
    setWindowTitle(QStringLiteral("המרת מטבעות"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    auto* grid = new QGridLayout(this);
    optNone = new QRadioButton(QStringLiteral("ללא המרה"), this);
    optMult = new QRadioButton(QStringLiteral("מוכפל ב:"), this);
    optDiv = new QRadioButton(QStringLiteral("מחולק ב:"), this);
    txtMult = new QLineEdit(this);
    txtDiv = new QLineEdit(this);
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    optNone->setObjectName(QStringLiteral("optNone"));
    optMult->setObjectName(QStringLiteral("optMult"));
    optDiv->setObjectName(QStringLiteral("optDiv"));
    txtMult->setObjectName(QStringLiteral("txtMult"));
    txtDiv->setObjectName(QStringLiteral("txtDiv"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* o : {optNone, optMult, optDiv})
        group->addButton(o);
    grid->addWidget(optNone, 0, 0);
    grid->addWidget(optMult, 1, 0);
    grid->addWidget(txtMult, 1, 1);
    grid->addWidget(optDiv, 2, 0);
    grid->addWidget(txtDiv, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    cmdOK->setDefault(true);

    // The sign picks the operation and the field shows the absolute value: -4 checks optDiv and
    // passes 4 to fourDecimals. A factor of 0 leaves both fields blank.
    if (factor > 0) {
        optMult->setChecked(true);
        txtMult->setText(fourDecimals(factor));
        txtMult->setFocus();
    } else if (factor < 0) {
        optDiv->setChecked(true);
        txtDiv->setText(fourDecimals(-factor));
        txtDiv->setFocus();
    } else {
        optNone->setChecked(true);
    }
    connect(optMult, &QRadioButton::clicked, this, [this] { txtMult->setFocus(); });
    connect(optDiv, &QRadioButton::clicked, this, [this] { txtDiv->setFocus(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtMult->installEventFilter(this);
    txtDiv->installEventFilter(this);
}

// Returns true when the caller may go on. Zero is refused along with negative numbers, because a
// stored 0 means no conversion and a stored sign means division.
bool frmConvert::checkField(QLineEdit* field, bool blankIsFine)
{
    if (field->text().trimmed().isEmpty()) {
        if (blankIsFine)
            return true;
        convertError(this, QStringLiteral("יש למלא מספר"));
    } else if (const std::optional<double> v = numberOf(field->text()); !v) {
        convertError(this, QStringLiteral("יש למלא מספר"));
    } else if (*v <= 0) {
        convertError(this, QStringLiteral("יש למלא מספר חיובי"));
    } else {
        return true;
    }
    // Moving the focus back takes it from wherever it went, possibly the other number field. The
    // flag keeps that field's FocusOut from starting a second check and a second message.
    m_checking = true;
    field->setFocus();
    m_checking = false;
    return false;
}

bool frmConvert::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Entering a field also chooses its operation, so a number is not typed beside an unchecked
    // button.
    if (field && event->type() == QEvent::FocusIn) {
        (field == txtMult ? optMult : optDiv)->setChecked(true);
        // Selecting is put off until the event loop runs again, since the mouse press that brought
        // the focus would otherwise place the caret and drop the selection.
        QTimer::singleShot(0, field, [field] { field->selectAll(); });
    } else if (field && event->type() == QEvent::FocusOut && !m_checking) {
        // Leaving for OK or Cancel: those check (or drop) the field themselves.
        QWidget* next = focusWidget();
        if (next != cmdOK && next != cmdCancel && isVisible()) {
            QPointer<QLineEdit> f(field);
            // The check may open a message box, so it waits until the focus change is finished. By
            // then the dialog may be closed or the field gone, hence both tests.
            QTimer::singleShot(0, this, [this, f] {
                if (f && isVisible())
                    checkField(f, true);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Division is stored as a negative factor: 4 in txtDiv gives -4. The dereferences rely on
// checkField having just read the same text as a positive number.
void frmConvert::cmdOK_Click()
{
    model::TracedProc p(QStringLiteral("cmdOK_Click"), true);
    if (optMult->isChecked()) {
        if (!checkField(txtMult, false))
            return;
        m_factor = *numberOf(txtMult->text());
    } else if (optDiv->isChecked()) {
        if (!checkField(txtDiv, false))
            return;
        m_factor = -*numberOf(txtDiv->text());
    } else {
        m_factor = 0;
    }
    accept();
}

} // namespace consolidation
