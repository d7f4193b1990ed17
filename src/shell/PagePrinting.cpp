#include "shell/PagePrinting.h"

#include "platform/HebrewDialogs.h"
#include "platform/MessageBox.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace globals {
namespace {

QString& nextPrintPath()
{
    static QString path;
    return path;
}

QPageLayout landscapeA4()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

} // namespace

void printNextTo(const QString& path)
{
    nextPrintPath() = path;
}

void printPageToPdf(QWebEngineView* view, const QString& path, std::function<void(bool ok)> done)
{
    if (!view || !view->page()) {
        if (done)
            done(false);
        return;
    }
    QWebEnginePage* page = view->page();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(page, &QWebEnginePage::pdfPrintingFinished, page,
                                   [connection, path, done](const QString& written, bool ok) {
                                       if (written != path)
                                           return;
                                       QObject::disconnect(*connection);
                                       if (done)
                                           done(ok);
                                   });
    page->printToPdf(path, landscapeA4());
}

void printPage(QWebEngineView* view, QWidget* owner, std::function<void(bool ok)> done)
{
    if (!view) {
        if (done)
            done(false);
        return;
    }
    const QString pdf = nextPrintPath();
    if (!pdf.isEmpty()) {
        nextPrintPath().clear();
        printPageToPdf(view, pdf, std::move(done));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(landscapeA4());
    QPrintPreviewDialog preview(&printer, owner);
    preview.setWindowTitle(QStringLiteral("תצוגה לפני הדפסה"));
    QPointer<QWebEngineView> target(view);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [target](QPrinter* p) {
                         if (!target)
                             return;
                         // The view prints asynchronously; the preview needs the pages now.
                         QEventLoop loop;
                         bool finished = false;
                         auto c = QObject::connect(target, &QWebEngineView::printFinished, &loop,
                                                   [&](bool) {
                                                       finished = true;
                                                       loop.quit();
                                                   });
                         target->print(p);
                         if (!finished)
                             loop.exec();
                         QObject::disconnect(c);
                     });
    const bool ok = preview.exec() == QDialog::Accepted;
    if (done)
        done(ok);
}

bool writeUtf8File(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString savePageAs(QWidget* owner, const QString& suggestedPath, const QString& html)
{
    return savePageAs(owner, suggestedPath,
                      [&html](const QString&) -> std::optional<QString> { return html; });
}

QString savePageAs(QWidget* owner, const QString& suggestedPath,
                   const std::function<std::optional<QString>(const QString& path)>& pageFor)
{
    QFileDialog dlg(owner, QStringLiteral("שמירת הדוח"), QFileInfo(suggestedPath).absolutePath(),
                    QStringLiteral("דף אינטרנט (*.htm *.html)"));
    platform::prepareFileDialog(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("htm"));
    // The overwrite question is asked below, as every other question of the program is.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.selectFile(QFileInfo(suggestedPath).fileName());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    const QString path = dlg.selectedFiles().constFirst();
    const QString title = QStringLiteral("שמירת הדוח");
    if (QFileInfo::exists(path)
        && platform::msgBox(QStringLiteral("הקובץ ") + QFileInfo(path).fileName()
                                + QStringLiteral(" כבר קיים. להחליף אותו?"),
                            platform::MsgButtons::YesNo, platform::MsgIcon::Question, title, true,
                            owner)
               != platform::MsgResult::Yes)
        return {};
    const std::optional<QString> html = pageFor(path);
    if (!html || !writeUtf8File(path, *html)) {
        platform::msgBox(QStringLiteral("לא ניתן לשמור את הקובץ ") + path, platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, title, true, owner);
        return {};
    }
    return path;
}

} // namespace globals
