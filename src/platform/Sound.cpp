#include "platform/Sound.h"

#include "platform/Folders.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

bool playSound(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    appendToMessageLog(QStringLiteral("sound"), folders::shortName(path));
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    // One effect for the program's life: it must outlive the call to be heard.
    static QPointer<QSoundEffect> effect;
    if (!effect)
        effect = new QSoundEffect(QCoreApplication::instance());
    effect->stop();
    effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    effect->play();
    return true;
}

} // namespace platform
