#pragma once
// Which chart buffer each chart box shows, kept for the test script (the geometry it writes of a
// chart's plot and value axis), from the moment a script starts watching.
class QLabel;

namespace charts {
class clsBackBuffer;
}

namespace testhooks::script {

// From now on every Draw of a chart buffer into a box is kept.
void watchShownCharts();
// The buffer a chart box shows now (its last Draw into the box); none when none, or when that
// buffer is gone.
const charts::clsBackBuffer* shownChart(const QLabel* box);

} // namespace testhooks::script
