// Filling the grid the way the loader does: 100,000 rows of 12 columns, text and colours set
// cell by cell, then one paint of the visible part.
#include "platform/FlexGrid.h"

#include <QApplication>
#include <QPixmap>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int nRows = 100000;
constexpr int nCols = 12;

void fill(platform::FlexGrid& g, const QStringList& samples)
{
    g.setRedraw(false);
    g.setRows(nRows + 1);
    g.setCols(nCols);
    g.setFixedRows(1);
    g.setFixedCols(1);
    const int shade[2] = {platform::rgb(255, 255, 255), platform::rgb(227, 227, 255)};
    for (int r = 1; r <= nRows; ++r) {
        for (int c = 1; c < nCols; ++c) {
            g.setTextMatrix(r, c, samples.at((r + c) % samples.size()));
            g.setCellBackColor(r, c, shade[r & 1]);
        }
        g.setCellForeColor(r, 6, platform::rgb(0, 0, 128));
        g.setRowHeight(r, 270);
    }
    g.setRedraw(true);
}

void BM_FillAndPaint(benchmark::State& state)
{
    const QStringList samples = {"1,234.50", "2024-03-01", "העברה לחשבון", "+12", "ארנונה",
                                 "0.00", "7,800.00", "משכורת", "-3", "שכר דירה"};
    for (auto _ : state) {
        platform::FlexGrid g;
        g.setLayoutDirection(Qt::RightToLeft);
        g.resize(1000, 700);
        fill(g, samples);
        g.setTopRow(nRows / 2);
        QPixmap shot = g.grab();
        benchmark::DoNotOptimize(shot);
    }
}
BENCHMARK(BM_FillAndPaint)->Unit(benchmark::kMillisecond);

void BM_PaintOnly(benchmark::State& state)
{
    platform::FlexGrid g;
    g.setLayoutDirection(Qt::RightToLeft);
    g.resize(1000, 700);
    fill(g, {"1,234.50", "העברה לחשבון", "2024-03-01"});
    for (auto _ : state) {
        QPixmap shot = g.grab();
        benchmark::DoNotOptimize(shot);
    }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
