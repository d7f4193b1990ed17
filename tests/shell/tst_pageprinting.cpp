// The report windows' print and save flow: a landscape PDF whose text reads back, a print preview
// that stays whole however it is used and shows the page across the paper, and a save that asks
// before it overwrites.
#include "shell/LinkHookPage.h"
#include "platform/WholeFile.h"
#include "shell/PagePrinting.h"
#include "support/PdfReads.h"
#include "support/Render.h"
#include "support/ScriptedResponder.h"
#include "support/TestWaits.h"

#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>

#include <memory>

using platform::MsgResult;

class tst_PagePrinting : public QObject {
    Q_OBJECT

    // Accepts the next save dialog with fileName, as a user typing the name does.
    static void acceptSaveDialogWith(const QString& fileName)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, fileName] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QFileDialog*>(top);
                if (!d || !d->isVisible())
                    continue;
                d->selectFile(fileName);
                if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(fileName);
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
                timer->deleteLater();
                timer->stop();
                return;
            }
        });
        timer->start();
    }

    static QString readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // How long a state may take to come: longer on a machine the test command names as slow.
    // A report-like page: a table across the whole page, dark cells, rows for more than one
    // printed page.
    static void loadReport(QWebEngineView& view)
    {
        QString rows;
        for (int r = 0; r < 50; ++r)
            rows += QStringLiteral("<tr><td>שורה %1</td><td>12,345.67</td><td style=\"background:#000\">x</td></tr>")
                        .arg(r);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.setHtml(QStringLiteral("<html dir=rtl><body><table style=\"width:100%;border:2px solid black\">")
                     + rows + QStringLiteral("</table></body></html>"));
        QVERIFY(loaded.wait(testsupport::testWaitLimit()));
    }

    // The print preview shown now, if any.
    static QPrintPreviewDialog* shownPreview()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QPrintPreviewDialog*>(top); d && d->isVisible())
                return d;
        return nullptr;
    }

    // Opens the preview of a report of many pages (loadReport in view) as printPage shows it, at
    // 1024 x 768; nullptr when it does not show. closed is set once the preview has been closed.
    static QPrintPreviewDialog* openReportPreview(QWebEngineView& view, bool& closed)
    {
        view.resize(800, 600);
        loadReport(view);
        shell::printPage(&view, nullptr, [&closed](bool) { closed = true; });
        if (!testsupport::waitUntil([] { return shownPreview() != nullptr; }))
            return nullptr;
        QPrintPreviewDialog* d = shownPreview();
        d->resize(1024, 768);
        return d;
    }

    // Runs act on the preview once it is there (from the event loop, as a user's click is).
    static void whenPreviewShows(std::function<void(QPrintPreviewDialog*)> act)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            if (QPrintPreviewDialog* d = shownPreview()) {
                timer->stop();
                timer->deleteLater();
                act(d);
            }
        });
        timer->start();
    }

    // A paint device that keeps the widest picture drawn on it: what a page of the preview is
    // painted from.
    class PictureSizes : public QPaintDevice, public QPaintEngine {
    public:
        PictureSizes() : QPaintEngine(AllFeatures) {}
        QPaintEngine* paintEngine() const override { return const_cast<PictureSizes*>(this); }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap& pm, const QRectF&) override { keep(pm.width()); }
        void drawImage(const QRectF&, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override
        {
            keep(image.width());
        }
        Type type() const override { return User; }
        int widest = 0;

    protected:
        int metric(PaintDeviceMetric m) const override
        {
            switch (m) {
            case PdmWidth: case PdmHeight: return 20000;
            case PdmWidthMM: case PdmHeightMM: return 5000;
            case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            default: return 32;
            }
        }

    private:
        void keep(int width) { widest = std::max(widest, width); }
    };

    // The resolution the first page of the preview is drawn at, and the one it is shown at: the
    // pixels of its picture, and the device pixels the preview gives it, per inch of paper.
    static std::pair<double, double> previewResolutions(QPrintPreviewDialog* d)
    {
        auto* view = d->findChild<QGraphicsView*>();
        if (!view || !view->scene() || view->scene()->items().isEmpty())
            return {0, 1};
        QGraphicsItem* first = nullptr;
        for (QGraphicsItem* item : view->scene()->items())
            if (!first || item->scenePos().y() < first->scenePos().y())
                first = item;
        PictureSizes sizes;
        {
            QPainter painter(&sizes);
            QStyleOptionGraphicsItem option;
            option.exposedRect = first->boundingRect();
            first->paint(&painter, &option, nullptr);
        }
        const double paperInches = d->printer()->paperRect(QPrinter::Inch).width();
        const double shown = d->printer()->resolution() * view->transform().m11() * view->devicePixelRatioF();
        return {sizes.widest / paperInches, shown};
    }

private slots:
    // A user who opens the preview, zooms, turns the paper (the preview asks for its pages
    // again), asks for a second print, or closes the report window while the preview is up, over
    // and over: the program stays up, the preview closes, and each print reports its end once.
    void previewSurvivesRepeatedUse_data()
    {
        QTest::addColumn<QString>("use");
        QTest::newRow("closed at once") << QStringLiteral("close");
        QTest::newRow("zoomed and turned") << QStringLiteral("zoom");
        QTest::newRow("pages asked again") << QStringLiteral("again");
        QTest::newRow("print asked twice") << QStringLiteral("twice");
        QTest::newRow("owner closed") << QStringLiteral("owner");
    }
    void previewSurvivesRepeatedUse()
    {
        QFETCH(QString, use);
        QWebEngineView view;
        view.resize(800, 600);
        loadReport(view);
        for (int round = 0; round < 3; ++round) {
            auto owner = std::make_unique<QWidget>();
            QPointer<QWidget> ownerAlive(owner.get());
            int calls = 0, extraCalls = 0;
            bool result = true;
            whenPreviewShows([&, use](QPrintPreviewDialog* d) {
                auto* w = d->findChild<QPrintPreviewWidget*>();
                if (use == QLatin1String("zoom") && w) {
                    w->zoomIn();
                    w->setLandscapeOrientation();
                    w->fitToWidth();
                    w->setPortraitOrientation();
                    w->zoomOut();
                    w->setLandscapeOrientation();
                } else if (use == QLatin1String("again") && w) {
                    for (int i = 0; i < 3; ++i)
                        w->updatePreview();
                } else if (use == QLatin1String("twice")) {
                    shell::printPage(&view, ownerAlive, [&](bool) { ++extraCalls; });
                } else if (use == QLatin1String("owner")) {
                    QTimer::singleShot(0, ownerAlive.data(), [&owner] { owner.reset(); });
                    return;
                }
                QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
            });
            shell::printPage(&view, owner.get(), [&](bool ok) { ++calls; result = ok; });
            QTRY_COMPARE_WITH_TIMEOUT(calls, 1, testsupport::testWaitLimit());
            QVERIFY(!result);
            QTRY_VERIFY_WITH_TIMEOUT(!shownPreview(), testsupport::testWaitLimit());
            if (use == QLatin1String("twice"))
                QCOMPARE(extraCalls, 1);
            QCOMPARE(calls, 1);
        }
    }

    // At "fit" the preview is readable: the page it paints spans the paper's width, not a corner.
    // Printed from it to a PDF file, the pages (all, or the range chosen) are the page's own, with
    // its text, a few kilobytes each, not pictures.
    void previewPrintsToPdfFile_data()
    {
        QTest::addColumn<int>("fromPage");
        QTest::addColumn<int>("toPage");
        QTest::newRow("every page") << 0 << 0;
        QTest::newRow("the second page") << 2 << 2;
    }
    void previewPrintsToPdfFile()
    {
        QFETCH(int, fromPage);
        QFETCH(int, toPage);
        QTemporaryDir dir;
        QWebEngineView view;
        view.resize(800, 600);
        loadReport(view);
        const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
        bool closed = false;
        int previewPages = 0;
        whenPreviewShows([pdf, fromPage, toPage, &previewPages](QPrintPreviewDialog* d) {
            // The preview as a user sees it, for a look after the run.
            for (const QSize size : {QSize(1024, 768), QSize(1280, 1024)}) {
                d->resize(size);
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                testsupport::saveWindowPng(d, QDir(testsupport::rendersDir())
                                                  .filePath(QStringLiteral("print-preview-%1x%2.png")
                                                                .arg(size.width())
                                                                .arg(size.height())));
            }
            if (auto* widget = d->findChild<QPrintPreviewWidget*>())
                previewPages = widget->pageCount();
            // What the print dialog hands over for a PDF file.
            QPrinter* printer = d->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            if (fromPage > 0) {
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(fromPage, toPage);
            }
            emit d->paintRequested(printer);
            QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        });
        // A range is made again by the browser: the file is there, whole, when the preview's print
        // returns (and the page lives until then).
        shell::printPage(&view, nullptr, [&](bool) { closed = true; });
        WAIT_VERIFY(closed);
        QVERIFY(testsupport::pdfPageCount(pdf) > 0);

        const int pages = testsupport::pdfPageCount(pdf);
        QVERIFY(previewPages > 1);
        QCOMPARE(pages, fromPage > 0 ? toPage - fromPage + 1 : previewPages);
        QVERIFY2(QFileInfo(pdf).size() / pages < 100 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
        const qsizetype amounts = testsupport::pdfLayoutText(pdf).count(QStringLiteral("12,345.67"));
        if (fromPage > 0)
            QVERIFY2(amounts > 0 && amounts < 50, qPrintable(QString::number(amounts)));
        else
            QCOMPARE(amounts, qsizetype(50));
        // Landscape A4 with 10 mm margins: the table fills 277 of 297 mm.
        const double share = testsupport::pdfInkWidthShare(pdf, 1);
        QVERIFY2(share > 0.85, qPrintable(QStringLiteral("ink spans %1 of the page's width").arg(share)));
    }

    // A range printed to a PDF file once the page it was written from is gone (its window
    // closed): the chosen pages of the preview's own PDF, written whole or not at all, and the
    // user told when they could not be.
    void rangeOfAGonePageWrittenWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("over an older file") << "range.pdf" << true;
        QTest::newRow("in a folder that is not there") << "no-such-folder/range.pdf" << false;
    }
    void rangeOfAGonePageWrittenWhole()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(name);
        if (written)
            QVERIFY(!platform::writeFileWhole(pdf, "old"));
        testsupport::ScriptedResponder responder;
        auto view = std::make_unique<QWebEngineView>();
        bool closed = false;
        QVERIFY(openReportPreview(*view, closed));
        whenPreviewShows([pdf, &view](QPrintPreviewDialog* d) {
            view.reset();   // the page with it
            QPrinter* printer = d->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setPrintRange(QPrinter::PageRange);
            printer->setFromTo(2, 2);
            emit d->paintRequested(printer);
            QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        });
        WAIT_VERIFY(closed);
        QVERIFY(!view);
        QCOMPARE(responder.texts().size(), written ? 0 : 1);
        QVERIFY(written || responder.sawText(QStringLiteral("לא ניתן לשמור את הקובץ")));
        QCOMPARE(QFileInfo::exists(pdf), written);
        if (written)
            QCOMPARE(testsupport::pdfPageCount(pdf), 1);
    }

    // The preview draws its page sharp at every zoom: what it shows is the page drawn at the size
    // shown, not a picture of another resolution enlarged or shrunk.
    void previewSharpAtEveryZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("half") << 0.5;
        QTest::newRow("whole") << 1.0;
        QTest::newRow("two and a half") << 2.5;
    }
    void previewSharpAtEveryZoom()
    {
        QFETCH(double, zoom);
        QWebEngineView view;
        bool closed = false;
        QPrintPreviewDialog* d = openReportPreview(view, closed);
        QVERIFY(d);
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        QVERIFY(widget);
        widget->setZoomFactor(zoom);
        // Drawn again for the zoom, at the resolution shown (within a twentieth).
        std::pair<double, double> dpi;
        const bool sharp = testsupport::waitUntil([&] {
            dpi = previewResolutions(d);
            return std::abs(dpi.first - dpi.second) <= dpi.second * 0.05;
        });
        testsupport::saveWindowPng(d, QDir(testsupport::rendersDir())
                                          .filePath(QStringLiteral("print-preview-zoom-%1.png").arg(zoom)));
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        WAIT_VERIFY(closed);
        QVERIFY2(sharp, qPrintable(QStringLiteral("the page is drawn at %1 dpi and shown at %2 dpi")
                                       .arg(dpi.first)
                                       .arg(dpi.second)));
    }

    // Zoomed in, in either direction of the window, the preview shows the page from its right
    // edge, where a right-to-left report's lines start, at the height it showed.
    void zoomedPreviewShowsThePageRightEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<double>("zoom");
        QTest::newRow("right to left, 250%") << Qt::RightToLeft << 2.5;
        QTest::newRow("right to left, 400%") << Qt::RightToLeft << 4.0;
        QTest::newRow("left to right, 250%") << Qt::LeftToRight << 2.5;
    }
    void zoomedPreviewShowsThePageRightEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(double, zoom);
        QWebEngineView view;
        bool closed = false;
        QPrintPreviewDialog* d = openReportPreview(view, closed);
        QVERIFY(d);
        d->setLayoutDirection(direction);
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        auto* graphics = d->findChild<QGraphicsView*>();
        QVERIFY(widget && graphics);
        widget->setZoomFactor(zoom);
        // The first page in the view's pixels, and the view's width.
        QRect page;
        int width = 0;
        const auto atRightEdge = [&] {
            QRectF first;
            for (const QGraphicsItem* item : graphics->scene()->items())
                if (first.isNull() || item->sceneBoundingRect().top() < first.top())
                    first = item->sceneBoundingRect();
            page = graphics->mapFromScene(first).boundingRect();
            width = graphics->viewport()->width();
            return page.left() < 0 && page.right() <= width && page.right() >= width - 30;
        };
        const bool shown = testsupport::waitUntil(atRightEdge);
        testsupport::saveWindowPng(d, QDir(testsupport::rendersDir())
                                          .filePath(QStringLiteral("print-preview-right-edge-%1-%2.png")
                                                        .arg(direction == Qt::RightToLeft ? "rtl" : "ltr")
                                                        .arg(zoom)));
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        WAIT_VERIFY(closed);
        QVERIFY2(shown, qPrintable(QStringLiteral("the page spans %1 to %2 in a view %3 wide")
                                       .arg(page.left()).arg(page.right()).arg(width)));
    }

    void printsLandscapeReadablePdf()
    {
        QTemporaryDir dir;
        QWebEngineView view;
        view.resize(800, 600);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.setHtml(QStringLiteral("<html dir=rtl><body><table><tr><td>הכנסות</td>"
                                    "<td>12,345.67</td></tr></table></body></html>"));
        QVERIFY(loaded.wait(testsupport::testWaitLimit()));
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        shell::printNextTo(pdf);
        bool result = false, called = false;
        shell::printPage(&view, nullptr, [&](bool ok) { called = true; result = ok; });
        WAIT_VERIFY(called);
        QVERIFY(result);

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(testsupport::testWaitLimit()));
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
        const auto m = size.match(infoText);
        QVERIFY2(m.hasMatch(), qPrintable(infoText));
        QVERIFY2(m.captured(1).toDouble() > m.captured(2).toDouble(), "pages are not landscape");

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(testsupport::testWaitLimit()));
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("12,345.67")));
    }

    // A report window closed while the browser still writes its page as a PDF (its view, and the
    // page the view holds, as the report windows' pages are held): the page lives until the file
    // is written, whole, the print reports its end, and the page goes then.
    void printOutlivesTheClosedView()
    {
        QTemporaryDir dir;
        auto view = std::make_unique<QWebEngineView>();
        LinkHookPage::guard(view.get());
        view->resize(800, 600);
        loadReport(*view);
        const QPointer<QWebEnginePage> page(view->page());
        const QString pdf = dir.filePath(QStringLiteral("closed.pdf"));
        bool called = false, result = false;
        shell::printPageToPdf(view.get(), pdf, [&](bool ok) { called = true; result = ok; });
        view.reset();
        WAIT_VERIFY(called);
        QVERIFY(result);
        QVERIFY(testsupport::pdfPageCount(pdf) > 1);
        WAIT_VERIFY(!page);
    }

    void saveAsksBeforeOverwriting_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << MsgResult::Yes << true;
        QTest::newRow("overwrite refused") << true << MsgResult::No << false;
        QTest::newRow("overwrite accepted") << true << MsgResult::Yes << true;
    }
    void saveAsksBeforeOverwriting()
    {
        QFETCH(bool, exists);
        QFETCH(MsgResult, answer);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("סיכום.htm"));
        if (exists)
            QVERIFY(!platform::writeFileWhole(path, "old"));
        testsupport::ScriptedResponder responder;
        responder.answer(answer);
        acceptSaveDialogWith(path);
        const QString html = QStringLiteral("<html><meta charset=\"utf-8\">שלום</html>");
        const QString saved = shell::savePageAs(nullptr, path, html);
        QCOMPARE(responder.shown().size(), exists ? 1 : 0);
        QCOMPARE(saved, written ? path : QString());
        QCOMPARE(readFile(path), written ? html : QStringLiteral("old"));
    }

    void saveReportsAFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no-such-folder/report.htm"));
        testsupport::ScriptedResponder responder;
        acceptSaveDialogWith(path);
        QCOMPARE(shell::savePageAs(nullptr, path, QStringLiteral("x")), QString());
        QVERIFY(responder.sawText(QStringLiteral("לא ניתן לשמור")));
    }
};

QTEST_MAIN(tst_PagePrinting)
#include "tst_pageprinting.moc"
