#pragma once
// The account choice: which account of the bank the open file is bound to.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace coordination {

class frmSelectAccount : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectAccount(QWidget* parent = nullptr);

    // Shows the accounts (the first selected) under the text, modally. The account chosen with
    // OK or a double click; empty after "בטל התאמה" or closing the dialog.
    QString choose(const QString& text, const QStringList& accounts);

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    QString m_chosen;
};

} // namespace coordination
