#pragma once
// The report windows' print and save flow for the pages they show in a browser view.
//
// Printing is in landscape: through a print preview (from which the user prints or writes a PDF),
// or straight to a PDF file. The preview's pages are the page written once as a PDF before the
// preview opens, each drawn across the paper's width, at the resolution the preview shows them at
// (drawn again when that changes, so they are sharp at every zoom). A PDF file chosen from the
// preview's print dialog is the browser's PDF itself, with its text (a range of its pages once the
// page is gone: their pictures at 300 dpi); a printer gets the pages drawn at 300 dpi. A test run can name a PDF file that the next print goes to without any dialog
// (printNextTo).
// Saving asks for a file name (asking before it overwrites one), writes the page as UTF-8 and says
// so, and why, when the file could not be written. Every file is written whole or not at all
// (platform::writeFileWhole), a PDF too: the browser hands its bytes over, it writes no file.
#include "platform/WholeFile.h"

#include <QString>

#include <functional>
#include <variant>

class QWebEngineView;
class QWidget;

namespace shell {

// Prints the page that view shows, in landscape. Writes the page as a PDF and then shows the
// print preview owned by owner (modal; it returns at once, and done gets whether the user printed
// once the preview has closed), unless a test named a file for the next print: then writes that
// PDF and calls done with the result. While a preview is being prepared or shown, a further
// request does nothing but call done(false).
void printPage(QWebEngineView* view, QWidget* owner, std::function<void(bool ok)> done = {});

// Writes the page that view shows as a landscape PDF to path, whole or not at all; done(true) once
// it is written. When it could not be, the user is told why (a message owned by owner) and the
// file at path is as it was. The page lives until then, also when its view is closed first.
void printPageToPdf(QWebEngineView* view, const QString& path, std::function<void(bool ok)> done,
                    QWidget* owner = nullptr);

// For test runs: the next printPage writes a PDF to path instead of showing the preview.
void printNextTo(const QString& path);

// Asks where to save (folder and name suggested by suggestedPath; the dialog asks before it
// overwrites a file), writes html there as UTF-8, whole or not at all, and when it could not tells
// the user why, and that a file that was there is as it was. Returns the path written, empty when
// the user cancelled or the write failed.
QString savePageAs(QWidget* owner, const QString& suggestedPath, const QString& html);
// A page's text, or why a file it needs beside it could not be written.
using PageForPath = std::variant<QString, platform::FileWriteFailure>;
// The same for a page whose text depends on where it goes (it names files beside it): pageFor
// receives the chosen path once the user agreed to write there, and returns the text, or the
// failure of a file it wrote beside it (then the page is not written and the user is told why).
QString savePageAs(QWidget* owner, const QString& suggestedPath,
                   const std::function<PageForPath(const QString& path)>& pageFor);

} // namespace shell