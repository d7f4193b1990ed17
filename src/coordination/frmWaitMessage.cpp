#include "coordination/frmWaitMessage.h"

#include "platform/WindowPlacement.h"
#include "shell/LinkHookPage.h"
#include "shell/PageText.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace coordination {

namespace {
constexpr int kWidthPx = 320;
constexpr int kHeightPx = 96;
} // namespace

frmWaitMessage::frmWaitMessage(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmWaitMessage"));
    setWindowTitle(QStringLiteral("התאמות"));
    setLayoutDirection(Qt::RightToLeft);
    // It tells the user to wait; the focus stays where the work is.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidthPx, kHeightPx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    wb = new QWebEngineView(this);
    LinkHookPage::guard(wb);
    wb->setObjectName(QStringLiteral("wb"));
    wb->setContextMenuPolicy(Qt::NoContextMenu);
    // Until the page's first frame is drawn the view shows the page's own background.
    wb->page()->setBackgroundColor(QColor(0xf4, 0xf7, 0xfb));
    layout->addWidget(wb);
    connect(wb, &QWebEngineView::loadFinished, this, &frmWaitMessage::wb_NavigateComplete2);
    // The pages ship beside the program.
    wb->load(QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath())
                                     .filePath(QStringLiteral("pages/anim.html"))));
}

void frmWaitMessage::setWaitMessageText(const QString& text)
{
    m_text = text;
    if (m_pageReady)
        writeText();
}

void frmWaitMessage::showWhenReady()
{
    m_showWanted = true;
    if (m_pageReady)
        showNow();
}

void frmWaitMessage::unload()
{
    m_showWanted = false;
    hide();
}

void frmWaitMessage::wb_NavigateComplete2(bool ok)
{
    // A page that did not load leaves the window unseen: the search goes on without it.
    m_pageReady = ok;
    if (!ok)
        return;
    writeText();
    if (m_showWanted)
        showNow();
}

void frmWaitMessage::writeText()
{
    wb->page()->runJavaScript(setElementTextScript(QStringLiteral("spnMessage"), m_text));
}

// Centred over the owner as it stands now, wholly on its screen.
void frmWaitMessage::showNow()
{
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        const QScreen* screen = owner->screen();
        move(platform::centredOver(size(), owner->frameGeometry(),
                                   screen ? screen->availableGeometry() : QRect())
                 .topLeft());
    }
    show();
    raise();
}

} // namespace coordination
