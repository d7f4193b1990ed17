#include "shell/PagePrinting.h"

#include "shell/PdfPages.h"

#include "platform/FileNameDirection.h"
#include "platform/HebrewDialogs.h"
#include "platform/MessageBox.h"
#include "platform/PageScript.h"
#include "platform/WholeFile.h"
#include "model/Trace.h"
#include "model/Formats.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <memory>

namespace shell {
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

// The print preview being prepared (its page) or shown (its dialog); empty when there is none.
QPointer<QObject>& previewUnderWay()
{
    static QPointer<QObject> underWay;
    return underWay;
}

// Keeps page alive while the browser prints it, however soon its view goes: a page destroyed while
// the browser still prints it takes the browser down. The page leaves its parent (its view, which
// a closed window takes with it) until the returned function is called once the print has
// finished; it then goes back to that parent, or is deleted when the parent has gone meanwhile.
std::function<void()> holdWhilePrinting(QWebEnginePage* page)
{
    QPointer<QObject> parent = page->parent();
    if (!parent)
        return [] {};   // nothing deletes it with a view
    QPointer<QWebEnginePage> held(page);
    page->setParent(nullptr);
    return [parent, held] {
        if (!held)
            return;
        if (parent)
            held->setParent(parent);
        else
            held->deleteLater();
    };
}

// Tells the user that the file at path they asked for was not written, and why; the file there
// before (when one existed) is as it was. The trace gets the system's own words.
void sayNotSaved(const QString& path, const platform::FileWriteFailure& failure, bool existed,
                 const QString& title, QWidget* owner)
{
    model::writeLog(QStringLiteral("sayNotSaved"), failure.forTrace());
    QString text = QStringLiteral("לא ניתן לשמור את הקובץ ") + model::ltrText(path) + QStringLiteral(":\n")
                   + failure.reasonForUser() + QLatin1Char('.');
    if (existed)
        text += QStringLiteral("\nהקובץ שהיה שם נשאר כפי שהיה.");
    platform::msgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, title, true, owner);
}

// Asks the browser for page as a landscape PDF (the pages of ranges, all when empty), the page kept
// alive until it has answered; answer gets the PDF (empty when the browser failed), through the
// event loop, never inside the browser's answer.
void pageAsPdf(QWebEnginePage* page, const QPageRanges& ranges, std::function<void(const QByteArray& pdf)> answer)
{
    platform::printPageToPdfData(page, landscapeA4(), ranges,
                                 [answer = std::move(answer), release = holdWhilePrinting(page)](const QByteArray& pdf) {
                                     release();
                                     QTimer::singleShot(0, qApp, [answer, pdf] { answer(pdf); });
                                 });
}

// Writes pdf, a PDF the user asked for, to path whole or not at all; tells the user when it could
// not, and why. True when it was written.
bool savePdf(const QString& path, const QByteArray& pdf, QWidget* owner)
{
    const QString title = QStringLiteral("הדפסה");
    if (pdf.isEmpty()) {
        model::writeLog(QStringLiteral("savePdf"), QStringLiteral("the browser made no PDF for ") + path);
        platform::msgBox(QStringLiteral("לא ניתן להכין את הדוח להדפסה."), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, title, true, owner);
        return false;
    }
    const bool existed = QFileInfo::exists(path);
    if (const auto failure = platform::writeFileWhole(path, pdf)) {
        sayNotSaved(path, *failure, existed, title, owner);
        return false;
    }
    return true;
}

// The resolution the pages are drawn at on a printer: sharp on paper.
constexpr int kPaperDpi = 300;
// The most pixels the preview keeps for all its pages together (four bytes each): a page is drawn
// at the resolution the preview shows it at, up to what this leaves for each page.
constexpr double kPreviewPixelBudget = 32e6;
// The resolution of the preview's pages drawn before it is on the screen (drawn again once it
// shows how large it shows them).
constexpr double kUnshownPreviewDpi = 96;

// What a shown preview paints from: the page as a PDF, and the printer the dialog prints on.
struct PreviewPages {
    QByteArray pdf;
    QBuffer buffer{&pdf};
    QPdfDocument document;
    QPrinter printer{QPrinter::HighResolution};
    // The page that was written, while it is there: a range of its pages is written again as PDF.
    QPointer<QWebEnginePage> source;
    // The resolution the preview's pages were last drawn at.
    double previewDpi = 0;
    // While the browser writes a range of the pages to a file: the preview is not drawn again.
    bool writingFile = false;
};

// The resolution at which the preview shows the paper: its device pixels per inch of paper.
double previewDpiShown(QPrintPreviewDialog* dialog, const PreviewPages& pages, QPrinter* printer)
{
    const auto* view = dialog->findChild<QGraphicsView*>();
    double dpi = kUnshownPreviewDpi;
    // The preview's scene counts the printer's pixels; the view scales them to its own.
    if (view && view->isVisible() && view->transform().m11() > 0)
        dpi = printer->resolution() * view->transform().m11() * view->devicePixelRatioF();
    const QSizeF paper = printer->paperRect(QPrinter::Inch).size();
    const double inches = std::max(1.0, paper.width() * paper.height()) * std::max(1, pages.document.pageCount());
    return std::clamp(dpi, 24.0, std::sqrt(kPreviewPixelBudget / inches));
}

// Draws the preview's pages again whenever it shows them at another resolution than they were
// drawn at (a zoom, a resize at "fit", a move to a screen of other pixels), so that they are
// sharp at every zoom.
class PreviewZoomWatch : public QObject {
public:
    PreviewZoomWatch(QPrintPreviewDialog* dialog, std::shared_ptr<PreviewPages> pages)
        : QObject(dialog), m_dialog(dialog), m_pages(std::move(pages))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_redrawAsked && m_pages->previewDpi > 0 && !m_pages->writingFile) {
            const double shown = previewDpiShown(m_dialog, *m_pages, &m_pages->printer);
            if (std::abs(shown - m_pages->previewDpi) > m_pages->previewDpi * 0.05) {
                m_redrawAsked = true;
                QTimer::singleShot(0, this, [this] {
                    m_redrawAsked = false;
                    if (auto* widget = m_dialog->findChild<QPrintPreviewWidget*>())
                        widget->updatePreview();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPrintPreviewDialog* m_dialog;
    std::shared_ptr<PreviewPages> m_pages;
    bool m_redrawAsked = false;
};

// A page wider than the preview's view (zoomed in) shows from its right edge, where the lines of
// a right-to-left report start: at every new zoom and every new drawing of the pages. The view
// stays at the height it showed.
class PreviewFromRightEdge : public QObject {
public:
    PreviewFromRightEdge(QPrintPreviewWidget* widget, QGraphicsView* view) : QObject(view), m_view(view)
    {
        view->viewport()->installEventFilter(this);
        connect(widget, &QPrintPreviewWidget::previewChanged, this, &PreviewFromRightEdge::alignSoon);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_view->transform().m11() != m_alignedScale)
            alignSoon();
        return QObject::eventFilter(watched, event);
    }

private:
    void alignSoon()
    {
        if (m_alignAsked)
            return;
        m_alignAsked = true;
        QTimer::singleShot(0, this, [this] {
            m_alignAsked = false;
            align();
        });
    }

    void align()
    {
        if (!m_view->scene() || !m_view->isVisible())
            return;
        m_alignedScale = m_view->transform().m11();
        const QRectF shown = m_view->mapToScene(m_view->viewport()->rect()).boundingRect();
        // The page at the middle of the view's height, else the one nearest to it.
        const double middle = shown.center().y();
        const auto distance = [middle](const QRectF& r) {
            return r.top() > middle ? r.top() - middle : r.bottom() < middle ? middle - r.bottom() : 0.0;
        };
        QRectF page;
        for (const QGraphicsItem* item : m_view->scene()->items()) {
            const QRectF r = item->sceneBoundingRect();
            if (page.isNull() || distance(r) < distance(page))
                page = r;
        }
        if (page.isNull() || page.width() <= shown.width())
            return;
        // Its right edge a few pixels inside the view's.
        const double margin = 10 / std::max(m_alignedScale, 0.01);
        m_view->centerOn(QPointF(page.right() + margin - shown.width() / 2, middle));
    }

    QGraphicsView* m_view;
    double m_alignedScale = 0;
    bool m_alignAsked = false;
};

// A print to a PDF file gets the page's own PDF, with its text: the whole of it, or the range of
// pages chosen, written again by the browser (while the page is there; else pictures of them).
// Either is written whole or not at all. False for any other print.
bool writePdfFile(PreviewPages& pages, QPrinter* printer, QWidget* owner)
{
    if (printer->outputFormat() != QPrinter::PdfFormat || printer->outputFileName().isEmpty())
        return false;
    const QString path = printer->outputFileName();
    const int count = pages.document.pageCount();
    const auto [first, last] = chosenPages(*printer, count);
    if (first == 1 && last == count) {
        savePdf(path, pages.pdf, owner);
        return true;
    }
    if (!pages.source) {
        savePdf(path, pdfPagesAsPictures(pages.document, *printer, kPaperDpi), owner);
        return true;
    }
    QPageRanges ranges;
    ranges.addRange(first, last);
    // The print returns with the file written (or the user told why not), as the print of all the
    // pages does (the preview is modal meanwhile).
    QEventLoop loop;
    auto answered = std::make_shared<std::optional<QByteArray>>();
    pages.writingFile = true;
    QObject::connect(pages.source, &QObject::destroyed, &loop, &QEventLoop::quit);
    pageAsPdf(pages.source, ranges, [answered, waiting = QPointer<QEventLoop>(&loop)](const QByteArray& pdf) {
        *answered = pdf;
        if (waiting)
            waiting->quit();
    });
    if (!*answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    pages.writingFile = false;
    savePdf(path, answered->value_or(QByteArray()), owner);
    return true;
}

void showPreview(const QByteArray& written, QWebEnginePage* source, QWidget* parent,
                 const std::function<void(bool ok)>& done)
{
    auto pages = std::make_shared<PreviewPages>();
    pages->pdf = written;
    pages->source = source;
    if (!written.isEmpty() && pages->buffer.open(QIODevice::ReadOnly))
        pages->document.load(&pages->buffer);
    if (pages->document.status() != QPdfDocument::Status::Ready || pages->document.pageCount() <= 0) {
        platform::msgBox(QStringLiteral("לא ניתן להכין את הדוח להדפסה."), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, QStringLiteral("הדפסה"), true, parent);
        if (done)
            done(false);
        return;
    }
    pages->printer.setPageLayout(landscapeA4());
    // The dialog is deleted when it closes, or with its owner; the printer it holds lives in pages,
    // which its own connections keep until it is gone.
    auto* dialog = new QPrintPreviewDialog(&pages->printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(QStringLiteral("תצוגה לפני הדפסה"));
    platform::giveChildDialogsButtonRoom(*dialog);   // its print dialog
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [pages, dialog](QPrinter* printer) {
        // While the preview draws, the printer paints into its pictures.
        const QPaintEngine* engine = printer->paintEngine();
        if (engine && engine->type() == QPaintEngine::Picture) {
            pages->previewDpi = previewDpiShown(dialog, *pages, printer);
            paintPdfPages(pages->document, printer, pages->previewDpi);
        } else if (!writePdfFile(*pages, printer, dialog)) {
            paintPdfPages(pages->document, printer, kPaperDpi);
        }
    });
    if (auto* view = dialog->findChild<QGraphicsView*>()) {
        view->viewport()->installEventFilter(new PreviewZoomWatch(dialog, pages));
        if (auto* widget = dialog->findChild<QPrintPreviewWidget*>())
            new PreviewFromRightEdge(widget, view);
    }
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [done, answered](int result) {
        *answered = true;
        if (done)
            done(result == QDialog::Accepted);
    });
    QObject::connect(dialog, &QObject::destroyed, [done, answered] {
        if (!*answered && done)
            done(false);
    });
    // Most of the screen, so that a page at "fit" is readable.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog->resize(screen->availableSize() * 9 / 10);
    previewUnderWay() = dialog;
    dialog->show();
}

} // namespace

void printNextTo(const QString& path)
{
    nextPrintPath() = path;
}

void printPageToPdf(QWebEngineView* view, const QString& path, std::function<void(bool ok)> done, QWidget* owner)
{
    if (!view || !view->page()) {
        if (done)
            done(false);
        return;
    }
    QPointer<QWidget> parent(owner);
    pageAsPdf(view->page(), {}, [path, parent, done = std::move(done)](const QByteArray& pdf) {
        const bool written = savePdf(path, pdf, parent);
        if (done)
            done(written);
    });
}

void printPage(QWebEngineView* view, QWidget* owner, std::function<void(bool ok)> done)
{
    if (!view || !view->page()) {
        if (done)
            done(false);
        return;
    }
    const QString pdf = nextPrintPath();
    if (!pdf.isEmpty()) {
        nextPrintPath().clear();
        printPageToPdf(view, pdf, std::move(done), owner);
        return;
    }
    // One preview at a time: while one is being prepared or shown, a second request is dropped.
    if (previewUnderWay()) {
        if (done)
            done(false);
        return;
    }
    QWebEnginePage* page = view->page();
    previewUnderWay() = page;
    // The page is written once, before the preview opens; the preview (and the printer chosen
    // from it) paints its pages from that copy, as often as it asks, without the browser.
    QPointer<QWebEnginePage> source(page);
    QPointer<QWidget> parent(owner);
    const bool hasOwner = owner != nullptr;
    pageAsPdf(page, {}, [source, parent, hasOwner, done](const QByteArray& written) {
        const bool current = source && previewUnderWay() == source.data();
        if (current)
            previewUnderWay().clear();
        if (!current || (hasOwner && !parent)) {
            if (done)
                done(false);
            return;
        }
        showPreview(written, source, parent, done);
    });
}

QString savePageAs(QWidget* owner, const QString& suggestedPath, const QString& html)
{
    return savePageAs(owner, suggestedPath, [&html](const QString& path) { return platform::writeFileWhole(path, html.toUtf8()); });
}

QString savePageAs(QWidget* owner, const QString& suggestedPath, const PageWriter& write)
{
    // The overwrite question is asked below, as every other question of the program is.
    platform::FileChoice choice(owner, QStringLiteral("שמירת הדוח"), QFileInfo(suggestedPath).absolutePath(),
                                platform::FileChoice::Mode::Save);
    choice.filter = QStringLiteral("דף אינטרנט (*.htm *.html)");
    choice.defaultSuffix = QStringLiteral("htm");
    choice.selected = QFileInfo(suggestedPath).fileName();
    const QString path = platform::chooseFiles(choice).value(0);
    if (path.isEmpty())
        return {};
    const QString title = QStringLiteral("שמירת הדוח");
    if (QFileInfo::exists(path)
        && platform::msgBox(QStringLiteral("הקובץ ") + platform::fileNameText(QFileInfo(path).fileName())
                                + QStringLiteral(" כבר קיים. להחליף אותו?"),
                            platform::MsgButtons::YesNo, platform::MsgIcon::Question, title, true,
                            owner)
               != platform::MsgResult::Yes)
        return {};
    const bool existed = QFileInfo::exists(path);
    if (const auto failure = write(path)) {
        sayNotSaved(path, *failure, existed, title, owner);
        return {};
    }
    return path;
}

} // namespace shell