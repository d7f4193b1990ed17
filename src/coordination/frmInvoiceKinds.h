#pragma once
// The dialog of the kinds that stand for open invoices: every kind with a check box, income
// kinds on the left page, expense kinds on the right one.
#include "coordination/InvoiceKindPage.h"
#include "platform/Lifetime.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QWebEngineView;

namespace coordination {

class frmInvoiceKinds : public QDialog {
    Q_OBJECT
public:
    // kinds: the income kinds (page 0) and the expense kinds (page 1), each in index order.
    frmInvoiceKinds(const QVector<KindEntry>& incomeKinds, const QVector<KindEntry>& expenseKinds,
                    const QString& invoiceCategs, QWidget* parent = nullptr);

    // Modal; the list the check boxes make after OK ("+1,-2,": income kinds first, each in index
    // order), none after Cancel.
    std::optional<QString> run();
    // The list the check boxes made at the last OK.
    QString chosenList() const { return m_result; }

    QWebEngineView* wbKinds[2] = {nullptr, nullptr};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void cmdOK_Click();
    QVector<KindEntry> m_kinds[2];
    QString m_result;
    // Last: its pages' answers (given as it is deleted with the dialog) reach it only while it
    // lives.
    platform::Lifetime m_life{this};
};

} // namespace coordination
