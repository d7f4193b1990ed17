#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace testsupport {

TestEnv::TestEnv()
{
    for (auto [ref, name] : {std::pair{&prog, "prog"}, {&sys, "sys"}, {&log, "log"}, {&tmp, "tmp"},
                             {&home, "home"}, {&run, "run"}, {&data, "data"}}) {
        *ref = root.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(*ref);
    }
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (auto [name, value] : {std::pair{"DUNMAR_PROGRAM_DIR", &prog}, {"DUNMAR_SYSTEM_DIR", &sys},
                               {"DUNMAR_LOG_DIR", &log}, {"TMPDIR", &tmp}, {"HOME", &home},
                               {"XDG_RUNTIME_DIR", &run}}) {
        m_before.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
        qputenv(name, value->toUtf8());
    }
}

// The next test's folders go where the test's own would (a TMPDIR left naming this removed
// folder would put them at the root of the file system).
TestEnv::~TestEnv()
{
    for (const auto& [name, value] : m_before) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

QString TestEnv::ini() const
{
    return prog + QStringLiteral("/dunmar.ini");
}

QString TestEnv::temp(const QString& name) const
{
    return tmp + QLatin1Char('/') + name;
}

} // namespace testsupport
