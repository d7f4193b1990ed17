/*
 * Turns Help menu clicks into browser pages, a message box or the about window. Installing
 * connects the menu actions once to a single object owned by the window; a page click then reads
 * the settings, builds an address from them and opens it. An empty address is the one signal that
 * there is nothing to open, and the user gets a message instead. Nothing read from the settings is
 * kept between clicks.
 */
#include "mainwindow/HelpPages.h"

#include "mainwindow/frmAbout.h"
#include "model/Trace.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/WebBrowser.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QRegularExpression>
#include <QUrlQuery>

namespace mainwindow {

HelpSettings readHelpSettings(const QString& iniPath)
{
    // Only the host is trimmed, since a stray space around it would fail the host pattern in
    // helpAddress; spaces in the user name or password may belong to them.
    const QString section = QStringLiteral("help");
    const platform::ini::Contents ini = platform::ini::Contents::read(iniPath);
    return {ini.value(section, QStringLiteral("host")).trimmed(), ini.value(section, QStringLiteral("user")),
            ini.value(section, QStringLiteral("password"))};
}

QUrl helpAddress(HelpPage page, const HelpSettings& settings)
{
    // A host name and nothing else: no scheme, user, port or path can be slipped in.
    static const QRegularExpression hostName(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    if (!hostName.match(settings.host).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(settings.host);
    QUrlQuery query;
    switch (page) {
    case HelpPage::General:
        url.setPath(QStringLiteral("/dunmar/manual.asp"));
        break;
    case HelpPage::Coordination:
        url.setPath(QStringLiteral("/dunmar/manual.asp"));
        query.addQueryItem(QStringLiteral("pageid"), QStringLiteral("15"));
        break;
    case HelpPage::RemoteSupport:
        // No page and no download: the program never offers a program to run.
        return {};
    case HelpPage::SupportRequest:
        url.setPath(QStringLiteral("/dunmar/support.asp"));
        break;
    case HelpPage::Forum:
        url.setPath(QStringLiteral("/forums/Forums_forum.asp"));
        query.addQueryItem(QStringLiteral("ForumId"), QStringLiteral("3"));
        break;
    case HelpPage::CustomerZone:
        url.setPath(QStringLiteral("/dunmar/clientszone.asp"));
        // QUrlQuery takes %XX in a value as already encoded and leaves "+" as it is, so both
        // values are encoded first: "a+b%41" goes in as "a%2Bb%2541" and keeps its meaning.
        query.addQueryItem(QStringLiteral("user"), QString::fromUtf8(QUrl::toPercentEncoding(settings.user)));
        query.addQueryItem(QStringLiteral("pass"), QString::fromUtf8(QUrl::toPercentEncoding(settings.password)));
        query.addQueryItem(QStringLiteral("x"), QStringLiteral("21"));
        query.addQueryItem(QStringLiteral("y"), QStringLiteral("8"));
        break;
    }
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

HelpMenu::HelpMenu(frmMain& window)
    : QObject(&window), w(window)
{
    // of() searches by this name. If the two differed, install() would miss the existing object
    // and connect the menu again, so one click would act twice.
    setObjectName(QStringLiteral("helpMenu"));
}

HelpMenu* HelpMenu::of(frmMain& w)
{
    return w.findChild<HelpMenu*>(QStringLiteral("helpMenu"), Qt::FindDirectChildrenOnly);
}

HelpMenu& HelpMenu::install(frmMain& w)
{
    if (HelpMenu* existing = of(w))
        return *existing;
    auto* m = new HelpMenu(w);
    const struct {
        QAction* item;
        const char* handler;
        HelpPage page;
    } items[] = {
        {w.mnuGeneralHelp, "mnuGeneralHelp_Click", HelpPage::General},
        {w.mnuCoordHelp, "mnuCoordHelp_Click", HelpPage::Coordination},
        {w.mnuRemoteSupport, "mnuRemoteSupport_Click", HelpPage::RemoteSupport},
        {w.mnuSupportRequestForm, "mnuSupportRequestForm_Click", HelpPage::SupportRequest},
        {w.mnuForum, "mnuForum_Click", HelpPage::Forum},
        {w.mnuCustomerPage, "mnuCustomerPage_Click", HelpPage::CustomerZone},
    };
    for (const auto& i : items) {
        const QString name = QString::fromLatin1(i.handler);
        const HelpPage page = i.page;
        // The name and page are captured by value because the table and loop variables are gone
        // when the click comes. With m as context, the connection ends with m.
        connect(i.item, &QAction::triggered, m, [m, name, page] {
            model::TracedProc p(name);
            m->openHelpPage(page);
        });
    }
    connect(w.mnuAbout, &QAction::triggered, m, [m] { m->mnuAbout_Click(); });
    return *m;
}

void HelpMenu::openHelpPage(HelpPage page)
{
    // Handled before the address is built: helpAddress returns an empty URL for this page too,
    // which would bring up the message about an unset site.
    if (page == HelpPage::RemoteSupport) {
        platform::msgBox(QStringLiteral("תמיכה מרחוק ניתנת דרך אתר התמיכה: פנו אלינו בטופס בקשת התמיכה "
                                        "(בתפריט עזרה), ונציג יתאם איתכם את ההתחברות."),
                         platform::MsgButtons::OK, platform::MsgIcon::Information,
                         QStringLiteral("עזרה"), true, &w);
        return;
    }
    const QUrl address = helpAddress(page, readHelpSettings(platform::folders::dunmarIni()));
    if (address.isEmpty()) {
        platform::msgBox(QStringLiteral("כתובת אתר התמיכה עדיין לא נקבעה. פנו למי שהתקין את התוכנה."),
                         platform::MsgButtons::OK, platform::MsgIcon::Information,
                         QStringLiteral("עזרה"), true, &w);
        return;
    }
    platform::openWebPage(address);
}

void HelpMenu::mnuAbout_Click()
{
    model::TracedProc p(QStringLiteral("mnuAbout_Click"));
    // Lives on the stack: exec() returns once the window is closed, and it is destroyed before its
    // parent.
    frmAbout about(&w);
    about.exec();
}

} // namespace mainwindow
