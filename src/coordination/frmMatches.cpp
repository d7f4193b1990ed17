#include "coordination/frmMatches.h"

#include "platform/EscapeKey.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "shell/LinkHookPage.h"
#include "shell/PageDrawn.h"
#include "shell/TestGates.h"
#include "shell/clsForward.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace coordination {

using platform::wholePixels;

namespace {
constexpr int kBrowserLeftPx = 120 / platform::twipsPerPixel;
constexpr int kBrowserTopPx = 135 / platform::twipsPerPixel;
constexpr int kFrameHeightPx = 40;
constexpr int kHookAttempts = 200;
constexpr int kHookRetryMs = 50;
} // namespace

frmMatches::frmMatches(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmMatches"));
    setWindowTitle(QStringLiteral("התאמות"));
    setLayoutDirection(Qt::RightToLeft);
    wb = new QWebEngineView(this);
    // The arrows are pictures in the program's folder; the page reads no other file.
    LinkHookPage::guard(wb, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("images")));
    wb->setObjectName(QStringLiteral("wb"));
    m_forward = new clsForward(this);
    m_forward->attach(wb->page());
    m_forward->Set_Destination([this](const QString& value) {
        if (onPageEvent)
            onPageEvent(value);
    });
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* row = new QHBoxLayout(Frame1);
    cmdOK = new QPushButton(QStringLiteral("אישור"), Frame1);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // The default button only once the window is seen (comeIntoSight): Enter pressed during the
    // wait accepts nothing.
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), Frame1);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdRefreshMatches = new QPushButton(QStringLiteral("מצא מחדש"), Frame1);
    cmdRefreshMatches->setObjectName(QStringLiteral("cmdRefreshMatches"));
    chkShowAll = new QCheckBox(QStringLiteral("הצג את כל השורות"), Frame1);
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    row->addWidget(cmdRefreshMatches);
    row->addStretch();
    row->addWidget(chkShowAll);
    Frame1->setEnabled(false);
    // Esc is Cancel, also while the page has the focus; it waits as the buttons do.
    platform::cancelOnEscape(this, [this] {
        if (Frame1->isEnabled())
            cmdCancel->click();
    });
    // A page of proposals is hooked once loaded; the empty page of startBrowser is not.
    connect(wb, &QWebEngineView::loadFinished, this, [this](bool) {
        if (m_pageGeneration > 0)
            hookPage(0);
    });
}

void frmMatches::startBrowser()
{
    if (m_pageGeneration > 0 || wb->url().isValid())
        return;
    wb->setHtml(QStringLiteral("<!DOCTYPE html><html dir=\"rtl\"><body></body></html>"),
                QUrl(QStringLiteral("file:///")));
}

void frmMatches::showPage(const QString& pageFile, int browserWidthTwips, int browserHeightTwips)
{
    Frame1->setEnabled(false);
    if (!m_busy)
        m_busy.emplace();
    ++m_pageGeneration;
    const int w = wholePixels(browserWidthTwips);
    const int h = wholePixels(browserHeightTwips);
    wb->setGeometry(kBrowserLeftPx, kBrowserTopPx, w, h);
    const int frameTop = kBrowserTopPx + h + wholePixels(45);
    Frame1->setGeometry(kBrowserLeftPx, frameTop, w, kFrameHeightPx);
    // The window's 510 twips below the frame hold its caption bar too: the client keeps 60.
    setFixedSize(w + 2 * kBrowserLeftPx, frameTop + kFrameHeightPx + wholePixels(60));
    // A test may hold the page back here, to look at the window while it waits for its page.
    const int generation = m_pageGeneration;
    shell::afterGate(QStringLiteral("matchpage"), this, [this, generation, pageFile] {
        if (generation == m_pageGeneration)
            wb->load(QUrl::fromLocalFile(pageFile));
    });
}

void frmMatches::hookPage(int attempt)
{
    const int generation = m_pageGeneration;
    m_forward->hookButton([this, attempt, generation](bool hooked) {
        if (generation != m_pageGeneration)
            return;
        if (hooked) {
            pageReady();
        } else if (attempt < kHookAttempts) {
            QTimer::singleShot(kHookRetryMs, this, [this, attempt] { hookPage(attempt + 1); });
        } else {
            // The page cannot report decisions; the window can still be left.
            pageReady();
            cmdOK->setEnabled(false);
        }
    });
}

void frmMatches::pageReady()
{
    Frame1->setEnabled(true);
    m_busy.reset();
    m_readyGeneration = m_pageGeneration;
    if (m_shownGeneration == m_pageGeneration)
        awaitPageFrames();
}

// Until its page has drawn itself the window is shown without being put on the screen: its
// widgets, its browser and its page work as in a shown window, yet no desktop maps any part of
// it (a window placed beyond the screens is pulled back by a window manager that keeps windows
// on them, and a Wayland compositor places windows itself).
void frmMatches::showWhenDrawn()
{
    m_shownGeneration = m_pageGeneration;
    if (!isVisible()) {
        setAttribute(Qt::WA_DontShowOnScreen, true);
        show();
    }
    if (m_readyGeneration == m_pageGeneration)
        awaitPageFrames();
}

void frmMatches::awaitPageFrames()
{
    const int generation = m_pageGeneration;
    shell::whenPageDrawn(
        wb, this, [this, generation] { return isVisible() && generation == m_pageGeneration; },
        [this](bool) {
            comeIntoSight();
            if (onPageShown)
                onPageShown();
        });
}

// Its page drawn, the window goes on the screen: where the window manager places it the first
// time, where it stood when last seen after that. Its browser keeps the drawn page, which its
// first picture on the screen shows.
void frmMatches::comeIntoSight()
{
    if (m_inSight)
        return;
    m_inSight = true;
    if (testAttribute(Qt::WA_DontShowOnScreen)) {
        m_puttingOnScreen = true;
        hide();
        setAttribute(Qt::WA_DontShowOnScreen, false);
        if (m_placeWhenSeen)
            move(*m_placeWhenSeen);
        show();
        m_puttingOnScreen = false;
    }
    cmdOK->setDefault(true);
    raise();
    activateWindow();
}

void frmMatches::runScript(const QString& script)
{
    wb->page()->runJavaScript(script);
}

void frmMatches::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (onClose)
        onClose();
}

void frmMatches::hideEvent(QHideEvent* event)
{
    if (!m_puttingOnScreen) {
        if (!event->spontaneous()) {
            if (m_inSight)
                m_placeWhenSeen = pos();
            m_inSight = false;
            cmdOK->setDefault(false);
        }
        m_shownGeneration = -1;
        m_busy.reset();   // a window closed before its page was ready leaves no busy cursor behind
    }
    QWidget::hideEvent(event);
}

} // namespace coordination
