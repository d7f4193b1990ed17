#pragma once
// A plain X11 desktop of its own for a test: a virtual X server (Xvfb) on a free display with a
// window manager without a compositor (openbox), as many Linux desktops run. Pictures of its
// screen are taken from outside the program (ImageMagick's import), and the windows the window
// manager has put on it are read from outside too (xprop).
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace testsupport {

class PlainDesktop {
public:
    // The programs it needs that are not installed; empty when all are.
    static QStringList missingPrograms();
    // Why no desktop can be had here, in the words by which its tests' registration reports them
    // skipped ("no plain desktop: needs ..."); empty when every program it needs is installed.
    static QString unavailable();
    // The screens a desktop test looks at: a small one and a large one.
    static QList<QSize> testScreens();
    // "1024x768", to begin the name of a data row.
    static QByteArray screenName(const QSize& screen);
    // Keeps a picture of the screen for a look after the run, as <renders>/<name>-<data tag>.png.
    static void keepPicture(const QImage& picture, const QString& name);

    // Starts the server with one screen of that size and the window manager on it, waiting for
    // each as it comes up; a start that fails (a program that ends, or does not come up within
    // its share of the wait limit) is made again from the start, a few times. started() tells
    // whether both run.
    explicit PlainDesktop(const QSize& screen);
    ~PlainDesktop();
    PlainDesktop(const PlainDesktop&) = delete;
    PlainDesktop& operator=(const PlainDesktop&) = delete;

    bool started() const { return !m_display.isEmpty(); }
    // What went wrong in each start that failed (for the test's message).
    const QStringList& failures() const { return m_failures; }
    // The test's message when the desktop did not start: what went wrong each time.
    QString startFailure() const;
    // ":N", for DISPLAY.
    const QString& display() const { return m_display; }
    // The whole screen as it is now; a null image when it could not be taken.
    QImage picture();

    // The windows the window manager has put on the desktop, from the bottom to the top of its
    // stacking order ("0x60000a"), and the one it made active (empty when none).
    QStringList stackingOrder();
    QString activeWindow();
    // The process that shows a window (its _NET_WM_PID); 0 when it does not say.
    qint64 processOf(const QString& window);
    // Where a window's own area stands on the screen, without its frame.
    QRect placeOf(const QString& window);
    // Asks the window manager to make the window active, as its program does (byUser false) or
    // as the user does through the desktop (a task bar, a click on it), and returns once the
    // window manager has handled the request; false when it could not be sent or answered.
    bool activate(const QString& window, bool byUser);
    // Stops the window manager, or lets it go on: a window manager kept busy elsewhere, which
    // maps the windows asked for meanwhile only when it goes on.
    void holdManager(bool held);

private:
    bool start(const QSize& screen, int limitMs);
    void stop();
    QByteArray xprop(const QStringList& arguments);
    QStringList windowsOn(const QByteArray& rootProperty);

    QProcess m_server;
    QProcess m_manager;
    QString m_display;
    QStringList m_failures;
    QTemporaryDir m_logs;
};

} // namespace testsupport

// The opening of a desktop test: skips the test where no plain desktop can be had, else starts one
// with a screen of that size as the variable `name`, and fails the test when it did not start.
#define START_PLAIN_DESKTOP(name, screen)                                                           \
    if (const QString noDesktop = ::testsupport::PlainDesktop::unavailable(); !noDesktop.isEmpty()) \
        QSKIP(qPrintable(noDesktop));                                                               \
    ::testsupport::PlainDesktop name(screen);                                                       \
    QVERIFY2(name.started(), qPrintable(name.startFailure()))
