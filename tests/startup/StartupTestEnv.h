#pragma once
// A private set of folders for one start-up test: program, system, log, temp and home folders
// under one temporary folder, named to the program through the environment.
#include <QDir>
#include <QTemporaryDir>

struct StartupTestEnv {
    QTemporaryDir root;
    QString prog, sys, log, tmp, home, data;

    StartupTestEnv()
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
    QString ini() const { return prog + QStringLiteral("/dunmar.ini"); }
    QString temp(const QString& name) const { return tmp + QLatin1Char('/') + name; }
};
