#pragma once
// Qt's standard dialogs in the program's language: the Hebrew translations that Qt ships for its
// own texts (button captions, the file dialog's labels and headings), and Qt's own file dialog
// set for a right-to-left window: paths and file patterns read left to right, the details of the
// files (size, kind, date) are written as in Hebrew, in columns wide enough for them.
#include <QHash>
#include <QIdentityProxyModel>
#include <QStringList>

#include <memory>
#include <utility>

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
// date modified as dd/mm/yyyy hh:mm. (The lists draw a date as a left-to-right run, a name in its
// own direction: fileNameDirection.)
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

// What a file dialog of the program asks the user: all that differs from one dialog to another.
// The dialog itself is always the program's own (chooseFiles).
struct FileChoice {
    enum class Mode {
        OpenOne,    // an existing file
        OpenMany,   // one existing file or more
        Save,       // a name to write to; the caller asks before it replaces a file, as the
                    // program asks every question
    };
    FileChoice(QWidget* owner_, QString title_, QString folder_, Mode mode_ = Mode::OpenOne)
        : owner(owner_), title(std::move(title_)), folder(std::move(folder_)), mode(mode_)
    {
    }
    QWidget* owner;
    QString title;
    QString folder;   // where the dialog starts
    Mode mode;
    // The files offered ("דף אינטרנט (*.htm *.html)") and the extension added to a name typed
    // without one. None given: the cash-flow files, "דונמר (*.cfx)" and "cfx" (the dialog named
    // "CommonDialog1").
    QString filter;
    QString defaultSuffix;
    QString selected;   // the file chosen when the dialog shows (its name, or its path)
};

// The file dialog of the program that chooseFiles shows, made and set up but not shown: Qt's
// own dialog (never the desktop's, which reads the files it lists to tell their types), right to
// left, a file's type and icon told by its name alone, its paths, dates and file patterns drawn
// as left-to-right runs within the right-to-left lists and boxes, a file's name, in the lists and
// in the file-name field, in its own direction (fileNameDirection: a mostly Hebrew name right to
// left, its ".cfx" at its left end; the texts themselves unchanged), the details in Hebrew, the columns fitted to their texts, each heading centred
// with room on both sides, its buttons with room around their captions, and the dialog wide
// enough for them.
std::unique_ptr<QFileDialog> makeFileDialog(const FileChoice& choice);

// Shows the file dialog of the program for choice and waits for the user's answer: the files
// chosen, none when the dialog was cancelled. The dialog is destroyed before this returns, its
// list of the folder's files with it (which watches the folder and looks at each file again
// whenever the folder changes): the work that follows the choice runs with no dialog left behind.
QStringList chooseFiles(const FileChoice& choice);

} // namespace platform
