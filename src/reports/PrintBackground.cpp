#include "reports/PrintBackground.h"

#include "model/Trace.h"

#include <QSettings>

namespace reports {

namespace {
const QString kOrganisation = QStringLiteral("dunmar");
const QString kApplication = QStringLiteral("browser");
const QString kKey = QStringLiteral("Main/Print_Background");
} // namespace

bool mustPrintBGColors()
{
    const QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
    return s.value(kKey).toString() == QLatin1String("yes");
}

void setPrintBGColors(bool flag)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
    s.setValue(kKey, flag ? QStringLiteral("yes") : QStringLiteral("no"));
    s.sync();
    model::writeLog(QStringLiteral("setPrintBGColors"),
                      QStringLiteral("lRetVal is ") + QString::number(int(s.status())));
}

} // namespace reports
