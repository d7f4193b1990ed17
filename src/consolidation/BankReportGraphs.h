#pragma once
// The two balance graphs of the consolidation: the total balance with the credit line, and one
// line per included file in its palette colour. Drawn into off-screen buffers, for the screen
// boxes or for the hidden boxes that the export and the print save; hovering a point writes its
// date and balance (and on the separate graph the file's name) above it.
#include "charts/clsBackBuffer.h"
#include "consolidation/BankReportMath.h"
#include "platform/PageWithFolder.h"
#include "platform/WholeFile.h"

#include <QList>
#include <QString>

#include <optional>

class QLabel;

namespace consolidation {

class BankReportGraphs {
public:
    // The boxes: the two on screen and the two hidden ones of a fixed size.
    BankReportGraphs(QLabel* separate, QLabel* total, QLabel* separateForFile, QLabel* totalForFile);

    // Makes the four buffers anew at the boxes' sizes.
    void createBackBuffers();
    // Draws both graphs of the report (forFile: into the hidden boxes) unless the same window of
    // days was drawn last and no redraw is forced.
    void reallyScrollChart(const Consolidation& report, int pos, bool forFile);
    bool forceGraphRedraw = false;
    // Draws both graphs of the whole period into the hidden boxes, as the files have them.
    void drawForFile(const Consolidation& report);

    // The hover text of the point within 5 pixels of (x, y), drawn into the screen buffer and
    // shown; false when no point is near.
    bool showHover(const Consolidation& report, bool totalGraph, double x, double y);

    // The two file graphs as the pictures separateGraphs.bmp and totalGraph.bmp of folder, into
    // pictures; why not when one could not be made (none is then given; the trace says which).
    std::optional<platform::FileWriteFailure> fileGraphs(const QString& folder,
                                                         QList<platform::FileInFolder>& pictures) const;
    // Writes the two file graphs into folder, each whole or not at all; why not, when one could
    // not be made or written (the trace has the system's words).
    std::optional<platform::FileWriteFailure> saveFileGraphs(const QString& folder) const;

    charts::clsBackBuffer& separateBuffer() { return m_separate; }
    charts::clsBackBuffer& totalBuffer() { return m_total; }
    // The labels and values of the total graph (one per day) and of the separate graph (a run
    // of days per file).
    static void totalSeries(const Consolidation& r, QStringList& labels, QVector<double>& values);
    static void separateSeries(const Consolidation& r, QStringList& labels, QVector<double>& values);

private:
    QLabel* m_boxes[4];
    charts::clsBackBuffer m_separate, m_total, m_separateFile, m_totalFile;
    int lastGraphPos = -1;
    int lastHalfDays = -1;
};

} // namespace consolidation
