// The source check (scripts/check-sources) compiles again exactly what a change can have broken:
// a source that changed, every source that reaches a changed header (through other headers too),
// and the one-unit compile of the library of any of them; everything after a change of the
// compiler; nothing in another checkout of the same tree. What fails is reported and left out of
// the record, so the next run tries it again. A run writes the build folder's record only: the
// repository's record, which a fresh clone reads, is written when asked (--record), and what it
// lacks is said, with that command.
//
// The fixture is a small tree of its own: the script, a build script that does nothing, a library
// "lib" of two sources and two headers, and the compile commands the build would give (each
// source alone, and both in one unit, syntax only).
#include "support/BuildPaths.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString output;
    int compiled = -1;
};

bool write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of the fixture's library, as they are before a case edits them.
const QList<QPair<QString, QByteArray>> kLibraryFiles = {
    {QStringLiteral("src/lib/Shared.h"), "#pragma once\nstruct Shared { int value = 1; };\n"},
    {QStringLiteral("src/lib/Other.h"), "#pragma once\n#include \"lib/Shared.h\"\nstruct Other { Shared s; };\n"},
    {QStringLiteral("src/lib/Alpha.cpp"),
     "#include \"lib/Shared.h\"\nnamespace { int alphaOwn() { return Shared().value; } }\n"
     "int alpha() { return alphaOwn(); }\n"},
    {QStringLiteral("src/lib/Beta.cpp"),
     "#include \"lib/Other.h\"\nnamespace { int betaOwn() { return Shared().value; } }\n"
     "int beta() { return betaOwn(); }\n"},
};

class Tree {
public:
    explicit Tree(const QString& root) : root_(root) {}

    bool make() const
    {
        bool ok = write(path("scripts/check-sources"), read(testsupport::sourcePath(QStringLiteral("scripts/check-sources"))))
            && write(path("scripts/build"), "#!/bin/sh\nexit 0\n")
            && write(path("build/sources-alone.environment"), "GNU 1 Qt 6\n")
            && write(path("build/CMakeFiles/lib_together.dir/Unity/unity_0_cxx.cxx"),
                     ("#include \"" + path("src/lib/Alpha.cpp") + "\"\n#include \"" + path("src/lib/Beta.cpp")
                      + "\"\n").toUtf8())
            && write(path("build/compile_commands.json"), commands());
        for (const auto& [name, text] : kLibraryFiles)
            ok = ok && write(path(name), text);
        for (const char* script : {"scripts/check-sources", "scripts/build"})
            ok = ok && QFile::setPermissions(path(script), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner);
        return ok;
    }

    QString path(const QString& name) const { return root_ + QLatin1Char('/') + name; }
    QString path(const char* name) const { return path(QString::fromUtf8(name)); }

    Run check(const QStringList& arguments = {}) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(path("scripts/check-sources"), arguments);
        Run r;
        if (!p.waitForFinished(testsupport::testWaitLimit()))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.output = QString::fromUtf8(p.readAll());
        const auto m = QRegularExpression(QStringLiteral("(\\d+) compiled now|(\\d+) of (\\d+) compiles failed"))
                           .match(r.output);
        if (m.hasMatch())
            r.compiled = m.captured(1).isEmpty() ? m.captured(3).toInt() : m.captured(1).toInt();
        return r;
    }

private:
    QByteArray commands() const
    {
        QJsonArray entries;
        auto add = [&](const QString& target, const QString& file) {
            const QString object = QStringLiteral("CMakeFiles/%1.dir/%2.o").arg(target, QFileInfo(file).fileName());
            entries.append(QJsonObject{
                {QStringLiteral("directory"), path("build")},
                {QStringLiteral("command"), QStringLiteral("c++ -std=c++20 -fsyntax-only -I%1 -o %2 -c %3")
                                                .arg(path("src"), object, file)},
                {QStringLiteral("file"), file}});
        };
        add(QStringLiteral("lib_alone"), path("src/lib/Alpha.cpp"));
        add(QStringLiteral("lib_alone"), path("src/lib/Beta.cpp"));
        add(QStringLiteral("lib_together"), path("build/CMakeFiles/lib_together.dir/Unity/unity_0_cxx.cxx"));
        return QJsonDocument(entries).toJson();
    }

    QString root_;
};

} // namespace

class tst_checksources : public QObject {
    Q_OBJECT
private slots:
    void compilesWhatAChangeCanHaveBroken_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("compiled");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("failing");

        QTest::newRow("nothing changed") << QStringLiteral("src/lib/Alpha.cpp") << QByteArray() << QByteArray()
                                         << 0 << true << QString();
        QTest::newRow("a source") << QStringLiteral("src/lib/Alpha.cpp") << QByteArray("return alphaOwn();")
                                  << QByteArray("return alphaOwn() + 0;") << 2 << true << QString();
        QTest::newRow("a header one source reaches through another")
            << QStringLiteral("src/lib/Shared.h") << QByteArray("value = 1") << QByteArray("value = 2") << 3 << true
            << QString();
        QTest::newRow("a header only one source reaches")
            << QStringLiteral("src/lib/Other.h") << QByteArray("Shared s;") << QByteArray("Shared s {};") << 2 << true
            << QString();
        // Beta uses Shared, which it reaches only through Other.h: in the one unit Alpha's include
        // of Shared.h comes first and hides the fault.
        QTest::newRow("a source loses an include it needs")
            << QStringLiteral("src/lib/Beta.cpp") << QByteArray("#include \"lib/Other.h\"") << QByteArray()
            << 2 << false << QStringLiteral("lib_alone src/lib/Beta.cpp");
        QTest::newRow("a file-local name two sources of the library share")
            << QStringLiteral("src/lib/Beta.cpp") << QByteArray("betaOwn") << QByteArray("alphaOwn") << 2 << false
            << QStringLiteral("lib_together build/CMakeFiles/lib_together.dir/Unity/unity_0_cxx.cxx");
        QTest::newRow("the compiler") << QStringLiteral("build/sources-alone.environment") << QByteArray("GNU 1")
                                      << QByteArray("GNU 2") << 3 << true << QString();
    }
    void compilesWhatAChangeCanHaveBroken()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, compiled);
        QFETCH(bool, passes);
        QFETCH(QString, failing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Tree tree(dir.path());
        QVERIFY(tree.make());
        const Run first = tree.check();
        QVERIFY2(first.exitCode == 0, qPrintable(first.output));
        QCOMPARE(first.compiled, 3);

        const QByteArray before = read(tree.path(file));
        QVERIFY(from.isEmpty() || before.contains(from));
        QVERIFY(write(tree.path(file), QByteArray(before).replace(from, to)));
        const Run r = tree.check();
        QVERIFY2(r.compiled == compiled, qPrintable(r.output));
        QVERIFY2((r.exitCode == 0) == passes, qPrintable(r.output));
        const QByteArray record = read(tree.path("build/check-sources.passed"));
        QVERIFY(record.contains("lib_alone src/lib/Alpha.cpp"));
        if (!passes) {
            QVERIFY2(r.output.contains(failing + QLatin1String(" does not compile")), qPrintable(r.output));
            QVERIFY(!record.contains(failing.toUtf8()));
            // what failed is tried again, and only that, until it passes
            const Run again = tree.check();
            QCOMPARE(again.exitCode, 1);
            QCOMPARE(again.compiled, 1);
            QVERIFY(write(tree.path(file), before));
            // the source as it was, and the unit that holds it
            const Run mended = tree.check();
            QCOMPARE(mended.exitCode, 0);
            QCOMPARE(mended.compiled, 2);
        }
        QCOMPARE(tree.check().compiled, 0);
    }

    // The record holds no folder of the checkout: a clone elsewhere finds what passed.
    void anotherCheckoutFindsWhatPassed()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(first.isValid() && second.isValid());
        Tree a(first.path());
        Tree b(second.path());
        QVERIFY(a.make() && b.make());
        QCOMPARE(a.check({QStringLiteral("--record")}).exitCode, 0);
        const QByteArray record = read(a.path("scripts/check-sources.passed"));
        QVERIFY(!record.contains(first.path().toUtf8()));
        QVERIFY(write(b.path("scripts/check-sources.passed"), record));
        const Run r = b.check();
        QVERIFY2(r.exitCode == 0 && r.compiled == 0, qPrintable(r.output));
    }

    // A changed source whose record is not made leaves the repository's record as it was, and is
    // said with the command that records it (and kept in the build folder for the test and CI
    // scripts to say again); recorded, it is said no more, and a clone compiles it no more.
    void aRecordNotMadeIsSaid()
    {
        QTemporaryDir dir;
        QTemporaryDir clone;
        QVERIFY(dir.isValid() && clone.isValid());
        Tree tree(dir.path());
        QVERIFY(tree.make());
        const QString recordPath = tree.path("scripts/check-sources.passed");
        const QString unrecordedPath = tree.path("build/check-sources.unrecorded");
        const QString command = QStringLiteral("Record them: scripts/check-sources --record");
        const QString library = QStringLiteral("the library lib: all its sources in one unit");

        const Run first = tree.check();
        QVERIFY2(first.exitCode == 0 && first.compiled == 3, qPrintable(first.output));
        QVERIFY(!QFileInfo::exists(recordPath));
        QVERIFY2(first.output.contains(QLatin1String("does not record 3 checks")) && first.output.contains(command),
                 qPrintable(first.output));

        const Run recorded = tree.check({QStringLiteral("--record")});
        QVERIFY2(recorded.exitCode == 0 && recorded.compiled == 0, qPrintable(recorded.output));
        QVERIFY2(!recorded.output.contains(command), qPrintable(recorded.output));
        QVERIFY(!QFileInfo::exists(unrecordedPath));
        const QByteArray record = read(recordPath);
        QVERIFY(record.contains("lib_alone src/lib/Beta.cpp"));

        const QByteArray alpha = read(tree.path("src/lib/Alpha.cpp"));
        QVERIFY(write(tree.path("src/lib/Alpha.cpp"), QByteArray(alpha).replace("alphaOwn();", "alphaOwn() + 0;")));
        const Run changed = tree.check();
        QVERIFY2(changed.exitCode == 0 && changed.compiled == 2, qPrintable(changed.output));
        QCOMPARE(read(recordPath), record);
        for (const QString& said : {QStringLiteral("does not record 2 checks"), QStringLiteral("  src/lib/Alpha.cpp\n"),
                                    library, command})
            QVERIFY2(changed.output.contains(said), qPrintable(said + QLatin1String(" not in:\n") + changed.output));
        QVERIFY2(!changed.output.contains(QLatin1String("Beta.cpp")), qPrintable(changed.output));
        QVERIFY(QString::fromUtf8(read(unrecordedPath)).contains(QLatin1String("  src/lib/Alpha.cpp\n")));
        // the build folder's record spares this checkout the compiles, not a clone
        QCOMPARE(tree.check().compiled, 0);
        Tree other(clone.path());
        QVERIFY(other.make());
        QVERIFY(write(other.path("src/lib/Alpha.cpp"), read(tree.path("src/lib/Alpha.cpp"))));
        QVERIFY(write(other.path("scripts/check-sources.passed"), record));
        QCOMPARE(other.check().compiled, 2);

        QCOMPARE(tree.check({QStringLiteral("--record")}).compiled, 0);
        QVERIFY(!QFileInfo::exists(unrecordedPath));
        QVERIFY(write(other.path("scripts/check-sources.passed"), read(recordPath)));
        QVERIFY(write(other.path("build/check-sources.passed"), QByteArray()));
        QCOMPARE(other.check().compiled, 0);
    }
};

QTEST_GUILESS_MAIN(tst_checksources)
#include "tst_checksources.moc"
