// Filling the grid the way the loader does: 100,000 rows of 12 columns, each row's height set
// and its cells left to a row maker, then one paint of a part in the middle (which makes the
// rows shown); and the paint alone.
#include "platform/FlexGrid.h"
#include "platform/FlexGridModel.h"

#include <QApplication>
#include <QPixmap>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int nRows = 100000;
constexpr int nCols = 12;

// As the loader fills the grid: the shape and every row's height set, then the rows left to a
// row maker, which writes a row's cells the first time the row is shown or touched.
void fill(platform::FlexGrid& g, const QStringList& samples)
{
    g.setRedraw(false);
    g.setRows(nRows + 1);
    g.setCols(nCols);
    g.setFixedRows(1);
    g.setFixedCols(1);
    for (int r = 1; r <= nRows; ++r)
        g.setRowHeight(r, 270);
    g.setRowMaker(1, nRows, [samples](platform::FlexGridModel& m, int r) {
        static const int shade[2] = {platform::rgb(255, 255, 255), platform::rgb(227, 227, 255)};
        m.setBackColor(r, 0, platform::rgb(192, 192, 192));
        m.setBold(r, 0, true);
        for (int c = 1; c < nCols; ++c) {
            m.setText(r, c, samples.at((r + c) % samples.size()));
            m.setBackColor(r, c, shade[r & 1]);
        }
        m.setForeColor(r, 6, platform::rgb(0, 0, 128));
    });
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
        if (!g.rowIsMade(nRows / 2) || g.rowIsMade(1)) {
            state.SkipWithError("the paint did not make just the rows shown");
            return;
        }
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
