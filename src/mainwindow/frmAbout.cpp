/*
 * Shows the program folder's about page in a web view and fills in the version once the page is
 * there. The constructor builds the window and starts the load; loadFinished then leads to
 * wb_NavigateComplete2, which writes versionLine() into the page by script.
 */
#include "mainwindow/frmAbout.h"

#include "DunmarVersion.h"
#include "platform/Folders.h"
#include "platform/PageScript.h"
#include "shell/LinkHookPage.h"
#include "shell/PageText.h"

#include <QDir>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace mainwindow {

QString frmAbout::versionLine()
{
    return QStringLiteral("גרסה: ") + QStringLiteral(DUNMAR_VERSION);
}

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("אודות"));
    setLayoutDirection(Qt::RightToLeft);
    resize(480, 360);
    auto* layout = new QVBoxLayout(this);
    wb = new QWebEngineView(this);
    LinkHookPage::guard(wb);
    wb->setObjectName(QStringLiteral("wb"));
    layout->addWidget(wb, 1);
    cmdClose = new QPushButton(QStringLiteral("סגור"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    layout->addWidget(cmdClose, 0, Qt::AlignHCenter);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    // Connected before load() starts, so the end of the first load reaches the slot too.
    connect(wb, &QWebEngineView::loadFinished, this, &frmAbout::wb_NavigateComplete2);
    wb->load(QUrl::fromLocalFile(
        QDir(platform::folders::programDir()).filePath(QStringLiteral("pages/about.html"))));
}

void frmAbout::wb_NavigateComplete2(bool ok)
{
    if (!ok)
        return;   // whatever loaded stays shown, without the version line
    // The script needs the element to exist, so it runs after a load; a reload brings a fresh
    // document and the text is written again.
    platform::runPageScript(wb->page(), setElementTextScript(QStringLiteral("spnVer"), versionLine()));
}

} // namespace mainwindow
