#pragma once
// What long work showed wherever it let the windows repaint: a timer without interval runs at
// each such point and counts the points at which the busy cursor showed, and of those the ones
// at which a condition of the test (a command disabled, say) did not hold.
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#include <functional>

namespace testsupport {

class BusyWatch {
public:
    explicit BusyWatch(std::function<bool()> holds = [] { return true; }) : m_holds(std::move(holds))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const QCursor* c = QGuiApplication::overrideCursor();
            if (c && c->shape() == Qt::WaitCursor) {
                ++busyPoints;
                if (!m_holds())
                    ++failedPoints;
            }
        });
        m_timer.start();
    }
    int busyPoints = 0;
    int failedPoints = 0;

private:
    std::function<bool()> m_holds;
    QTimer m_timer;
};

} // namespace testsupport
