/*
 * Turns the day figures of a consolidation into two line graphs, drawn off screen and then shown
 * in labels. Four buffers and four labels are matched by index: 0 and 2 are the per-file graph, 1
 * and 3 the total graph, the first pair for the screen and the second for saving.
 * createBackBuffers sizes the buffers and reallyScrollChart fills a pair from the two series
 * functions. showHover and the file methods then work on what was last drawn, so drawForFile has
 * to come before fileGraphs or saveFileGraphs.
 */
#include "consolidation/BankReportGraphs.h"

#include "model/Money.h"
#include "model/Trace.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>

#include <cerrno>
#include <utility>

namespace consolidation {

namespace {
// The packed colour has red in its low byte, where QRgb has blue, so the channels are taken out
// one by one: 16711680 gives blue 255.
QRgb qrgbOf(qint32 packed) { return qRgb(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF); }
} // namespace

BankReportGraphs::BankReportGraphs(QLabel* separate, QLabel* total, QLabel* separateForFile,
                                   QLabel* totalForFile)
    : m_boxes{separate, total, separateForFile, totalForFile}
{
}

void BankReportGraphs::createBackBuffers()
{
    // The order has to match m_boxes, and the separate graphs must stay at even indices, since the
    // loop adds the file colours only there.
    charts::clsBackBuffer* buffers[4] = {&m_separate, &m_total, &m_separateFile, &m_totalFile};
    const char* names[4] = {"SeparateGraphs", "TotalGraph", "SprtGraphsForFile", "TtlGraphForFile"};
    for (int i = 0; i < 4; ++i) {
        buffers[i]->Destroy();
        if (i % 2 == 0)
            for (int k = 0; k < kPaletteSize; ++k)
                buffers[i]->addBalanceColor(qrgbOf(graphColor(k)));
        buffers[i]->CreateFromPicBox(m_boxes[i], QString::fromLatin1(names[i]), 0, 0);
    }
}

void BankReportGraphs::totalSeries(const Consolidation& r, QStringList& labels, QVector<double>& values)
{
    for (int d = 0; d < r.nReportDays; ++d) {
        labels << model::formatShortDate(r.dayDate(d));
        values << r.dayTotals.value(d).approxShekels();
    }
}

void BankReportGraphs::separateSeries(const Consolidation& r, QStringList& labels, QVector<double>& values)
{
    // Day d of file f lands at index f * nReportDays + d, which showHover relies on to find the
    // file again.
    for (int f = 0; f < r.nFiles(); ++f)
        for (int d = 0; d < r.nReportDays; ++d) {
            labels << model::formatShortDate(r.dayDate(d));
            values << r.dayBalances[f][d].approxShekels();
        }
}

void BankReportGraphs::reallyScrollChart(const Consolidation& r, int pos, bool forFile)
{
    model::TracedProc p(QStringLiteral("reallyScrollChart"));
    const int half = halfDays(r.nReportDays);
    // Neither the figures nor forFile are compared, so a caller with new figures or another target
    // must set forceGraphRedraw first. The flag serves one call.
    if (pos == lastGraphPos && half == lastHalfDays && !forceGraphRedraw)
        return;
    forceGraphRedraw = false;
    lastGraphPos = pos;
    lastHalfDays = half;
    if (r.nReportDays <= 0 || r.nFiles() == 0)
        return;
    // Every caller passes the middle of the period: the whole period is drawn.
    QStringList labels;
    QVector<double> values;
    totalSeries(r, labels, values);
    charts::clsBackBuffer& total = forFile ? m_totalFile : m_total;
    total.thresholdBalance = r.creditSum.approxShekels();
    total.updateBalanceGraph(labels, values, QStringLiteral("גרף יתרה כוללת"), 1, false);
    total.Draw(m_boxes[forFile ? 3 : 1]);
    labels.clear();
    values.clear();
    separateSeries(r, labels, values);
    charts::clsBackBuffer& separate = forFile ? m_separateFile : m_separate;
    separate.updateBalanceGraph(labels, values, QStringLiteral("גרף יתרות נפרדות"), r.nFiles(), true);
    separate.Draw(m_boxes[forFile ? 2 : 0]);
}

void BankReportGraphs::drawForFile(const Consolidation& r)
{
    // The screen graphs usually have the same position and half, and without the flag the hidden
    // boxes would keep their old pictures.
    forceGraphRedraw = true;
    reallyScrollChart(r, halfDays(r.nReportDays), true);
}

bool BankReportGraphs::showHover(const Consolidation& r, bool totalGraph, double x, double y)
{
    charts::clsBackBuffer& buffer = totalGraph ? m_total : m_separate;
    const int i = buffer.getBalanceHoverIndex(x, y);
    if (i < 0)
        return false;
    QString first;
    if (!totalGraph && r.nReportDays > 0) {
        // With 30 days, index 65 is day 5 of file 2, both counted from 0.
        const int f = i / r.nReportDays;
        if (f < r.nFiles())
            first = model::getShortFileName(r.files[f].path);
    }
    buffer.showBalanceHover(first, buffer.getX(i), charts::clsBackBuffer::FormatChartSum(buffer.getY(i)),
                            buffer.getPntX(i), buffer.getPntY(i) - 16);
    buffer.Draw(m_boxes[totalGraph ? 1 : 0]);
    return true;
}

std::optional<platform::FileWriteFailure> BankReportGraphs::fileGraphs(const QString& folder,
                                                                       QList<platform::FileInFolder>& pictures) const
{
    pictures.clear();
    for (const auto& [name, image] : {std::pair{QStringLiteral("separateGraphs.bmp"), &m_separateFile.hDC()},
                                      std::pair{QStringLiteral("totalGraph.bmp"), &m_totalFile.hDC()}}) {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        // A graph not drawn (an empty picture) or not encoded is no picture to write.
        if (image->isNull() || !buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "BMP") || bmp.isEmpty()) {
            // There is no system error to pass on here, so ENODATA stands for the missing picture.
            const platform::FileWriteFailure failure{platform::FileWriteFailure::Step::Write, ENODATA,
                                                     QDir(folder).filePath(name)};
            model::writeLog(QStringLiteral("fileGraphs"), QStringLiteral("no picture made: ") + failure.forTrace());
            // Drops a first picture already added, so the caller gets both or none.
            pictures.clear();
            return failure;
        }
        pictures.append({name, bmp});
    }
    return std::nullopt;
}

std::optional<platform::FileWriteFailure> BankReportGraphs::saveFileGraphs(const QString& folder) const
{
    QList<platform::FileInFolder> pictures;
    // Both pictures are encoded before the disk is touched, so a graph that cannot be made leaves
    // no folder behind.
    if (auto failure = fileGraphs(folder, pictures))
        return failure;
    // Cleared so that an older error is not reported as the cause; EACCES is used when mkpath
    // fails without setting it.
    errno = 0;
    if (!QDir().mkpath(folder))
        return platform::FileWriteFailure{platform::FileWriteFailure::Step::Open, errno ? errno : EACCES, folder};
    for (const platform::FileInFolder& picture : pictures)
        if (auto failure = platform::writeFileWhole(QDir(folder).filePath(picture.name), picture.bytes)) {
            model::writeLog(QStringLiteral("saveFileGraphs"), failure->forTrace());
            return failure;
        }
    return std::nullopt;
}

} // namespace consolidation
