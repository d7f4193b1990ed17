#include "support/TestEnv.h"

#include <QDir>

#include <utility>

namespace testsupport {

TestEnv::TestEnv()
{
    for (auto [ref, name] : {std::pair{&prog, "prog"}, {&sys, "sys"}, {&log, "log"},
                             {&tmp, "tmp"}, {&home, "home"}, {&data, "data"}}) {
        *ref = root.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(*ref);
    }
    qputenv("DUNMAR_PROGRAM_DIR", prog.toUtf8());
    qputenv("DUNMAR_SYSTEM_DIR", sys.toUtf8());
    qputenv("DUNMAR_LOG_DIR", log.toUtf8());
    qputenv("TMPDIR", tmp.toUtf8());
    qputenv("HOME", home.toUtf8());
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
