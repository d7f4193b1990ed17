#pragma once
// A plain X11 desktop of its own for a test: a virtual X server (Xvfb) on a free display with a
// window manager without a compositor (openbox), as many Linux desktops run. Pictures of its
// screen are taken from outside the program (ImageMagick's import), as the user sees it.
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace testsupport {

class PlainDesktop {
public:
    // The programs it needs that are not installed; empty when all are.
    static QStringList missingPrograms();

    // Starts the server with one screen of that size and the window manager on it; started()
    // tells whether both run.
    explicit PlainDesktop(const QSize& screen);
    ~PlainDesktop();
    PlainDesktop(const PlainDesktop&) = delete;
    PlainDesktop& operator=(const PlainDesktop&) = delete;

    bool started() const { return !m_display.isEmpty(); }
    // ":N", for DISPLAY.
    const QString& display() const { return m_display; }
    // The whole screen as it is now; a null image when it could not be taken.
    QImage picture();

private:
    bool windowManagerRuns();

    QProcess m_server;
    QProcess m_manager;
    QString m_display;
};

} // namespace testsupport
