/*
 * Reads PDF files back by running the Poppler command-line tools and parsing what they print or
 * draw. The tools run through popplerOutput, which waits for them to end, so each function starts
 * a process of its own and keeps nothing between calls. They must be on the search path.
 */
#include "support/PdfReads.h"

#include "support/TestWaits.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>

namespace testsupport {

namespace {

QByteArray popplerOutput(const QString& tool, const QStringList& arguments)
{
    QProcess p;
    p.start(tool, arguments);
    // A tool that is absent, too slow or fails gives empty output, which callers see as an empty
    // text, no words or 0 pages.
    if (!p.waitForFinished(testWaitLimit()) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

} // namespace

QString pdfLayoutText(const QString& path)
{
    QString text = QString::fromUtf8(popplerOutput(QStringLiteral("pdftotext"),
                                                   {QStringLiteral("-layout"), path, QStringLiteral("-")}));
    // The direction marks (embeddings, overrides, isolates) are invisible; left in, they would
    // break comparisons with plain text.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return text.remove(marks);
}

QVector<PdfWord> pdfWords(const QString& path)
{
    QVector<PdfWord> words;
    QXmlStreamReader xml(popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            // The attributes are taken before readElementText(), which moves the reader on to the
            // end of the word. Pages are counted from 1 as their elements open.
            const QXmlStreamAttributes a = xml.attributes();
            const QPointF topLeft(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble());
            const QPointF bottomRight(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble());
            words.push_back({page, QRectF(topLeft, bottomRight), xml.readElementText()});
        }
    }
    return words;
}

int pdfPageCount(const QString& path)
{
    // Without a match the captured text is empty and toInt() gives 0.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromUtf8(popplerOutput(QStringLiteral("pdfinfo"), {path}))).captured(1).toInt();
}

double pdfInkWidthShare(const QString& path, int page)
{
    QTemporaryDir dir;
    const QString n = QString::number(page);
    popplerOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"), n,
                                               QStringLiteral("-l"), n, QStringLiteral("-singlefile"),
                                               QStringLiteral("-png"), path, dir.filePath(QStringLiteral("page"))});
    const QImage image(dir.filePath(QStringLiteral("page.png")));
    // The limits start crossed, so a blank page or an image that did not load ends with right <
    // left and gives 0. Ink from column 25 to 224 in an image 250 wide gives 200 / 250 = 0.8.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : double(right - left + 1) / image.width();
}

bool pdfPagePng(const QString& path, int page, int dpi, const QString& pngBase)
{
    const QString n = QString::number(page);
    // An older picture is removed first, so that the file's presence at the end proves this run
    // drew it; the tool's output could not tell, being empty on success as well.
    QFile::remove(pngBase + QStringLiteral(".png"));
    popplerOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                               QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                               QStringLiteral("-singlefile"), path, pngBase});
    return QFile::exists(pngBase + QStringLiteral(".png"));
}

} // namespace testsupport
