/*
 * Sends a web address to the opener that was set, else to the message log, else to the desktop's
 * browser.
 */
#include "platform/WebBrowser.h"

#include "platform/MessageBox.h"

#include <QDesktopServices>

namespace platform {
namespace {

std::function<void(const QUrl&)>& opener()
{
    static std::function<void(const QUrl&)> f;
    return f;
}

} // namespace

void setWebPageOpener(std::function<void(const QUrl&)> f)
{
    opener() = std::move(f);
}

void openWebPage(const QUrl& address)
{
    if (opener()) {
        opener()(address);
        return;
    }
    // A variable that is set but empty counts as unset, so the browser opens.
    if (!qEnvironmentVariableIsEmpty("DUNMAR_MESSAGE_LOG")) {
        appendToMessageLog(QStringLiteral("browser"), address.toString());
        return;
    }
    QDesktopServices::openUrl(address);
}

} // namespace platform
