#pragma once
// A main window with a cash-flow file open and loaded, for widget tests: its own test folders,
// the file built from a fixture (tests/fixtures/<name>) or from SQL text, a frmMain with the
// program's own wiring of services (app::installMainWindowServices), the file opened the way
// the program opens it (OpenCon) and loaded through openDB. A second connection on the same file
// reads back what the window wrote, as another process would.
#include "model/CfxSchema.h"
#include "platform/Connection.h"
#include "support/TestEnv.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class frmMain;

namespace testsupport {

// How a LoadedWindow is made; the defaults suit most tests.
struct LoadedWindowSetup {
    int progMode = 2;
    // Puts the services in place; empty: all of them, wired as the program wires them.
    std::function<void(frmMain&)> install;
    // Called when the window ends the process; empty: the code is kept in endCode().
    std::function<void(int)> endProcess;
    // The window's size before it shows; empty: its own size.
    QSize size;
    // false: the file is open but openDB is left to the test (see load()).
    bool load = true;
    // The file's name in the data folder; empty: f<N>.cfx, N counting the files built.
    QString fileName;
    model::CfxBuildOptions build;
};

class LoadedWindow {
public:
    using Setup = LoadedWindowSetup;

    // The file is tests/fixtures/<fixtureName>, with extraSql run after it.
    static std::unique_ptr<LoadedWindow> fromFixture(const QString& fixtureName,
                                                     const Setup& setup = {},
                                                     const QString& extraSql = {});
    static std::unique_ptr<LoadedWindow> fromSql(const QString& sql, const Setup& setup = {});

    ~LoadedWindow();
    LoadedWindow(const LoadedWindow&) = delete;
    LoadedWindow& operator=(const LoadedWindow&) = delete;

    frmMain* window() const { return m_window.get(); }
    frmMain* operator->() const { return m_window.get(); }
    const QString& path() const { return m_path; }
    TestEnv& env() { return m_env; }
    // A second connection on the file, opened on first use: reads back what the window wrote,
    // or changes the file as another process would.
    platform::Connection& other();
    // The exit code the window ended the process with, when no endProcess was given.
    const std::optional<int>& endCode() const { return m_endCode; }

    // Loads the open file through openDB(false); for a Setup with load = false.
    void load();

private:
    LoadedWindow() = default;
    void build(const QString& sql, const Setup& setup);
    void open(const Setup& setup);

    TestEnv m_env;   // first made, last gone: the window's files live in it
    QString m_path;
    std::unique_ptr<frmMain> m_window;
    std::unique_ptr<platform::Connection> m_other;
    std::optional<int> m_endCode;
};

} // namespace testsupport
