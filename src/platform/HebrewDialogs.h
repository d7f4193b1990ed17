#pragma once
// Qt's standard dialogs in the program's language: the Hebrew translations that Qt ships for its
// own texts (button captions, the file dialog's labels and headings), and Qt's own file dialog
// set for a right-to-left window: paths and file patterns read left to right, the details of the
// files (size, kind, date) are written as in Hebrew, in columns wide enough for them.
#include <QHash>
#include <QIdentityProxyModel>
#include <QStringList>

#include <memory>

class QCoreApplication;
class QDialog;
class QFileDialog;
class QWidget;

namespace platform {

// Installs Qt's Hebrew translations (qt_he from Qt's translations folder) in the application.
// False when they are not installed; the dialogs then keep Qt's English texts.
bool installQtHebrewTranslations(QCoreApplication& app);

// The file dialog's view of its file-system model: the size with its unit after its number (a
// Latin unit, "40.0 kB", as a left-to-right run; "512 בייט" in Hebrew order), the kind of file by
// its Hebrew name (the desktop's description of the file's type, "תיקייה" for a folder) and the
// date modified as dd/mm/yyyy hh:mm. (The lists draw a name and a date as left-to-right runs.)
class HebrewFileDetails : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit HebrewFileDetails(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString kindOf(const QModelIndex& sourceIndex) const;
    mutable QHash<QString, QString> m_kinds;   // by the file's path
};

// The Hebrew description of a file type ("application/vnd.sqlite3"), as the desktop's type
// database holds it; the database's default description when it has no Hebrew one.
QString hebrewTypeDescription(const QString& mimeTypeName);

// Makes every button of the dialog's button boxes wider than its icon and caption by a margin on
// either side, so that no caption meets its button's edge.
void giveButtonsRoom(QDialog& dialog);
// The same for a dialog that makes its buttons only as it shows (an input dialog), when it shows.
void giveButtonsRoomWhenShown(QDialog& dialog);
// The same for every dialog that owner makes as its child (the print dialog of a print preview),
// when that dialog shows.
void giveChildDialogsButtonRoom(QWidget& owner);

// Sets up a file dialog of the program: Qt's own dialog (tests drive it), right to left, its
// paths, file names, dates and file patterns drawn as left-to-right runs (the texts themselves
// unchanged), the details in Hebrew, the columns fitted to their texts, each heading centred with
// room on both sides, its buttons with room around their captions, and the dialog wide enough
// for them.
void prepareFileDialog(QFileDialog& dialog);

// The open-file dialog of a cash-flow file ("CommonDialog1"): a file dialog of the program, an
// existing file, the extension "cfx" added to a name typed without one.
void prepareCfxOpenDialog(QFileDialog& dialog);

// Shows a file dialog of the program and waits for the user's choice: the files chosen, none
// when the dialog was cancelled. The dialog is destroyed before this returns, its list of the
// folder's files with it (which watches the folder and looks at each file again whenever the
// folder changes): the work that follows the choice runs with no dialog left behind.
QStringList chooseFiles(std::unique_ptr<QFileDialog> dialog);

} // namespace platform
