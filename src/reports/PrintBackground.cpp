#include "reports/PrintBackground.h"

#include "model/Trace.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace reports {

namespace {
const QString kSection = QStringLiteral("Main");
const QString kKey = QStringLiteral("Print_Background");

// The user's browser settings: the file the desktop's own settings of this program keep it in.
QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/dunmar/browser.conf");
}
} // namespace

bool mustPrintBGColors()
{
    return platform::ini::Contents::read(settingsFile()).value(kSection, kKey) == QLatin1String("yes");
}

void setPrintBGColors(bool flag)
{
    const QString file = settingsFile();
    // A folder that could not be made fails the save's open, which says why.
    QDir().mkpath(QFileInfo(file).path());
    const auto failure = platform::ini::Changes()
                             .set(kSection, kKey, flag ? QStringLiteral("yes") : QStringLiteral("no"))
                             .save(file);
    model::writeLog(QStringLiteral("setPrintBGColors"),
                    failure ? QStringLiteral("browser.conf not written: ") + failure->forTrace() : QStringLiteral("saved"));
}

} // namespace reports
