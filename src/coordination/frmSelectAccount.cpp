/*
 * Lets the user pick one text from a list. choose() refills the list, blocks in exec() and returns
 * m_chosen, which only the OK and double-click handler fills; an empty result means nothing was
 * chosen.
 */
#include "coordination/frmSelectAccount.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace coordination {

frmSelectAccount::frmSelectAccount(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectAccount"));
    setWindowTitle(QStringLiteral("חשבונות"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("בטל התאמה"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(Label1);
    layout->addWidget(List1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // Shared by OK and the double click. With no current row, as in an empty list, the dialog
    // still closes and m_chosen stays empty.
    auto take = [this] {
        if (QListWidgetItem* item = List1->currentItem())
            m_chosen = item->text();
        accept();
    };
    connect(cmdOK, &QPushButton::clicked, this, take);
    connect(List1, &QListWidget::itemDoubleClicked, this, take);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmSelectAccount::choose(const QString& text, const QStringList& accounts)
{
    // The dialog can be shown again; without this, cancelling would return the previous choice.
    m_chosen.clear();
    Label1->setText(text);
    List1->clear();
    // The trimmed text is also what choose() returns, so callers must compare it with trimmed
    // names.
    for (const QString& a : accounts)
        List1->addItem(a.trimmed());
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    exec();
    return m_chosen;
}

} // namespace coordination
