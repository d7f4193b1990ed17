#pragma once
// The Help menu's pages on the program's web site and the about window.
//
// The site's host and the customer zone's user name and password are settings of the
// installation, in dunmar.ini's [help] section (host, user, password). Nothing is shipped for
// them: while the host is unset a help item says so. Addresses are always https; the user name
// and password go only into the customer-zone address and are never traced.
#include <QObject>
#include <QString>
#include <QUrl>

class frmMain;

namespace mainwindow {

enum class HelpPage { General, Coordination, RemoteSupport, SupportRequest, Forum, CustomerZone };

struct HelpSettings {
    QString host;       // e.g. "www.example.com"; empty: not set
    QString user;
    QString password;
};

HelpSettings readHelpSettings(const QString& iniPath);

// The page's address, or an empty URL when the host is not set or is not a plain host name.
// Remote support has no address: it is arranged through the support site.
QUrl helpAddress(HelpPage page, const HelpSettings& settings);

class HelpMenu : public QObject {
    Q_OBJECT
public:
    static HelpMenu& install(frmMain& w);
    static HelpMenu* of(frmMain& w);

    // Opens the page in the browser, or says that the web site is not set.
    void openHelpPage(HelpPage page);
    void mnuGeneralHelp_Click() { openHelpPage(HelpPage::General); }
    void mnuAbout_Click();

private:
    explicit HelpMenu(frmMain& w);
    frmMain& w;
};

} // namespace mainwindow
