#include "shell/PdfPages.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

namespace shell {

std::pair<int, int> chosenPages(const QPrinter& printer, int count)
{
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() <= 0)
        return {1, count};
    const int first = std::min(printer.fromPage(), count);
    return {first, std::clamp(printer.toPage() > 0 ? printer.toPage() : count, first, count)};
}

namespace {

// Draws pages first to last (counted from 1) of document on device, whose resolution is
// deviceDpi, each scaled to the width of the paper, or smaller where its height would not fit
// on it, as pictures of dpi pixels per inch of paper (at most the device's own).
void paintPages(QPdfDocument& document, QPagedPaintDevice& device, int deviceDpi, std::pair<int, int> pages,
                double dpi)
{
    QPainter painter;
    if (!painter.begin(&device))
        return;
    const QRectF paper = device.pageLayout().fullRectPixels(deviceDpi);
    // The painter starts at the printable area; the paper begins before it, at its margins.
    const QPointF paperOrigin = -QPointF(device.pageLayout().paintRectPixels(deviceDpi).topLeft());
    for (int i = pages.first - 1; i < pages.second; ++i) {
        if (i > pages.first - 1)
            device.newPage();
        const QSizeF points = document.pagePointSize(i);
        if (points.isEmpty())
            continue;
        // The page's width on the paper's width; a page that would then run past the paper's
        // foot is made smaller still.
        double scale = paper.width() / points.width();
        if (points.height() * scale > paper.height())
            scale = paper.height() / points.height();
        const QRectF target(paperOrigin, points * scale);
        const QSize pixels = (target.size() * (dpi / deviceDpi)).toSize().boundedTo(target.size().toSize());
        const QImage picture = document.render(i, pixels);
        if (!picture.isNull())
            painter.drawImage(target, picture);
    }
    painter.end();
}

} // namespace

void paintPdfPages(QPdfDocument& document, QPrinter* printer, double dpi)
{
    const int count = document.pageCount();
    if (!printer || count <= 0)
        return;
    paintPages(document, *printer, printer->resolution(), chosenPages(*printer, count), dpi);
}

QByteArray pdfPagesAsPictures(QPdfDocument& document, const QPrinter& printer, int dpi)
{
    const int count = document.pageCount();
    if (count <= 0)
        return {};
    QByteArray pdf;
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setResolution(dpi);
        writer.setPageLayout(printer.pageLayout());
        paintPages(document, writer, dpi, chosenPages(printer, count), dpi);
    }
    return pdf;
}

} // namespace shell
