/*
 * Reads the sample SQL from the source tree at each call; the mended text is made by appending
 * UPDATE statements, so the file itself stays unchanged.
 */
#include "support/SampleFile.h"
#include "support/BuildPaths.h"

#include <QFile>

namespace testsupport {

QString sampleSql()
{
    QFile f(testsupport::sourcePath(QStringLiteral("samples/sample.sql")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString mendedSampleSql()
{
    return sampleSql()
           + QStringLiteral("\nUPDATE dunmar SET \"in\"=1250 WHERE confirm='3377';\n"
                            "UPDATE dunmar SET date='2024-03-22' WHERE confirm='3388';\n");
}

} // namespace testsupport
