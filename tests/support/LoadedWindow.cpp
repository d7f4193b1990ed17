/*
 * Builds a cash-flow file in the test's own folder, then opens a main window on it. Both factories
 * go through build() and open() in that order, as open() hands the window the path that build()
 * stored.
 */
#include "support/LoadedWindow.h"

#include "platform/Folders.h"
#include "app/MainWindowServices.h"
#include "shell/frmMain.h"
#include "support/Fixtures.h"
#include "support/TestWaits.h"

#include <QTest>

namespace testsupport {

namespace {
int g_serial = 0;   // files built in this test program, so each window has a file of its own
}

std::unique_ptr<LoadedWindow> LoadedWindow::fromFixture(const QString& fixtureName,
                                                        const Setup& setup,
                                                        const QString& extraSql)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<LoadedWindow> lw(new LoadedWindow);
    lw->build(fixtureText(fixtureName) + extraSql, setup);
    lw->open(setup);
    return lw;
}

std::unique_ptr<LoadedWindow> LoadedWindow::fromSql(const QString& sql, const Setup& setup)
{
    std::unique_ptr<LoadedWindow> lw(new LoadedWindow);
    lw->build(sql, setup);
    lw->open(setup);
    return lw;
}

LoadedWindow::~LoadedWindow()
{
    // Reset by hand because m_endCode is declared last and would otherwise go first, while the
    // window's endProcess may still write to it.
    m_other.reset();
    m_window.reset();
}

void LoadedWindow::build(const QString& sql, const Setup& setup)
{
    const QString name = setup.fileName.isEmpty() ? QStringLiteral("f%1.cfx").arg(++g_serial)
                                                  : setup.fileName;
    m_path = buildCfxFromSql(m_env.data, sql, name, setup.build);
}

void LoadedWindow::open(const Setup& setup)
{
    m_window = std::make_unique<frmMain>();
    frmMain& w = *m_window;
    if (setup.install)
        setup.install(w);
    else
        app::installMainWindowServices(w);
    // Set after the services, so it replaces an endProcess that the installer put there.
    w.endProcess = setup.endProcess ? setup.endProcess : [this](int code) { m_endCode = code; };
    w.state.progMode = setup.progMode;
    w.state.tempFolder = platform::folders::tempDir();   // as the start-up sets it first
    w.chosenFilePath = m_path;
    w.OpenCon();
    if (setup.size.isValid())
        w.resize(setup.size);
    w.show();
    // QVERIFY leaves only this function: the test is marked failed, but the factory still returns
    // the window, shown and not loaded.
    QVERIFY(QTest::qWaitForWindowExposed(&w, testWaitLimit()));
    if (setup.load)
        load();
}

void LoadedWindow::load()
{
    m_window->openDB(false);
}

platform::Connection& LoadedWindow::other()
{
    if (!m_other) {
        m_other = std::make_unique<platform::Connection>();
        m_other->open(m_path);
    }
    return *m_other;
}

} // namespace testsupport
