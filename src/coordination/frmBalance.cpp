/*
 * Builds a modal dialog of four radio buttons and an OK button, and turns the user's pick into a
 * Choice. The constructor creates the widgets and connects their signals once; ask() resets the
 * enabled options, the selection and m_accepted before it opens the dialog. The OK handler sets
 * m_accepted, and after exec() returns ask() reads that flag and the checked button.
 */
#include "coordination/frmBalance.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace coordination {

frmBalance::frmBalance(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBalance"));
    setWindowTitle(QStringLiteral("יתרה לא תואמת"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QStringLiteral("היתרה בשורת האיפוס (השורה מעל הפס האדום) בדונמר אינה תואמת ליתרה בשורה "
                       "המקבילה בחשבון הבנק, או שלא")
            + QLatin1Char(' ')
            + QStringLiteral("נמצאה שורה בעלת תאריך זהה לשורת האיפוס. על מנת לעבור למסך התאמת "
                             "הבנק יש לבצע אחת מהפעולות הבאות:"),
        this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* options = new QVBoxLayout(frame);
    // The four buttons share frame as their parent, which makes them mutually exclusive: checking
    // one unchecks the others.
    auto option = [&](const char* name, const QString& caption) {
        auto* o = new QRadioButton(caption, frame);
        o->setObjectName(QString::fromLatin1(name));
        options->addWidget(o);
        connect(o, &QRadioButton::clicked, this, [this] { cmdOK->setEnabled(true); });
        return o;
    };
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    optPrevDay = option("optPrevDay", QStringLiteral("העבר את שורת האיפוס ליום האחרון בו היתרות "
                                                     "היו תואמות (עד 10 ימים אחורה)."));
    optNewDunmar = option("optNewDunmar",
                          QStringLiteral("זהו דונמר חדש  - הוסף את התנועות המופיעות בבנק אל "
                                         "הדונמר והתאם את תאריך השורה ההתחלתית."));
    optBalancingLine = option("optBalancingLine",
                              QStringLiteral("הוסף שורה לאיזון היתרה באופן מלאכותי על מנת לעבור "
                                             "למסך ההתאמה האוטומטי."));
    optDoNothing = option("optDoNothing", QStringLiteral("תן לי לנסות להתאים את השורות באופן "
                                                         "ידני ללא התערבות התוכנה."));
    layout->addWidget(frame);
    layout->addWidget(cmdOK);
    // m_accepted is how ask() learns that OK was pressed; Esc and the title bar close the dialog
    // without passing here.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        m_accepted = true;
        hide();
        done(QDialog::Accepted);
    });
}

frmBalance::Choice frmBalance::ask(bool offerDiffRemedies, bool offerNewDunmar)
{
    // Set anew at each call, as the same dialog can be asked again with other offers. For example,
    // ask(false, true) leaves only optNewDunmar and optDoNothing selectable.
    optPrevDay->setEnabled(offerDiffRemedies);
    optBalancingLine->setEnabled(offerDiffRemedies);
    optNewDunmar->setEnabled(offerNewDunmar);
    // Also clears the option picked in an earlier call, so an option greyed this time cannot still
    // be checked.
    optDoNothing->setChecked(true);
    cmdOK->setEnabled(true);   // selecting optDoNothing counts as a click
    // Reset before opening, or an OK from an earlier call would make a later Esc look like a
    // choice.
    m_accepted = false;
    exec();
    if (!m_accepted)
        return Choice::None;
    // At most one button is checked, so the order of these tests does not matter.
    if (optPrevDay->isChecked())
        return Choice::PrevDay;
    if (optNewDunmar->isChecked())
        return Choice::NewDunmar;
    if (optBalancingLine->isChecked())
        return Choice::BalancingLine;
    return Choice::DoNothing;
}

} // namespace coordination
