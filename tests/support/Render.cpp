#include "support/Render.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QString rendersDir()
{
    const QString dir = QDir::cleanPath(QStringLiteral(DUNMAR_BIN_DIR "/../renders"));
    QDir().mkpath(dir);
    return dir;
}

bool saveWindowPng(QWidget* widget, const QString& path)
{
    if (!widget)
        return false;
    const QPixmap pixmap = widget->grab();
    if (pixmap.isNull())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return pixmap.save(path, "PNG");
}

} // namespace testsupport
