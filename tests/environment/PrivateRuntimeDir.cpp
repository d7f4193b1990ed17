// Linked into every test program. Before main, the test program takes a runtime folder of its own
// as XDG_RUNTIME_DIR (a new folder under the temp folder, mode 0700), whatever the session or ctest
// named: Qt finds one without a warning, and a program the test starts outside a TestEnv (which
// gives each run a folder of its own) keeps its mailboxes there, never beside those of the user's
// own copies of the program. The folder goes when the test program ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

class PrivateRuntimeDir {
public:
    PrivateRuntimeDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/dunmar-test-run-XXXXXX";
        if (::mkdtemp(folder.data()) && ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) == 0)
            m_folder = folder;
    }
    ~PrivateRuntimeDir()
    {
        // Only the process that made it (not a child forked from it that ends without exec).
        if (!m_folder.empty() && ::getpid() == m_owner) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

private:
    std::string m_folder;
    pid_t m_owner = ::getpid();
};

const PrivateRuntimeDir runtimeDir;

} // namespace
