#pragma once
// Qt's standard dialogs in the program's language: the Hebrew translations that Qt ships for its
// own texts (button captions, the file dialog's labels and headings), and the file dialog's
// numbers and dates kept in their own order under the right-to-left layout.
#include <QIdentityProxyModel>
#include <QList>

class QCoreApplication;
class QFileDialog;

namespace platform {

// Installs Qt's Hebrew translations (qt_he from Qt's translations folder) in the application.
// False when they are not installed; the dialogs then keep Qt's English texts.
bool installQtHebrewTranslations(QCoreApplication& app);

// A view of a model whose display texts in the given columns are isolated as left-to-right runs,
// so that a size ("12.5 KB") or a date and time read in order inside a right-to-left view.
class LeftToRightColumns : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit LeftToRightColumns(QList<int> columns, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<int> m_columns;
};

// Shows the size and date columns of a file dialog (one that does not use the desktop's own
// dialog) left to right.
void keepFileDetailsLeftToRight(QFileDialog& dialog);

// The open-file dialog of a cash-flow file ("CommonDialog1"): Qt's own dialog, an existing file,
// the extension "cfx" added to a name typed without one, the details left to right.
void prepareCfxOpenDialog(QFileDialog& dialog);

} // namespace platform
