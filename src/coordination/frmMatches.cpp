#include "coordination/frmMatches.h"

#include "coordination/MatchPage.h"
#include "platform/EscapeKey.h"
#include "platform/FlexGrid.h"
#include "platform/PageScript.h"
#include "platform/Twips.h"
#include "platform/WindowBackdrop.h"
#include "shell/LinkHookPage.h"
#include "shell/PageDrawn.h"
#include "shell/Settling.h"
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
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace coordination {

using platform::wholePixels;

namespace {
constexpr int kBrowserLeftPx = wholePixels(120);
constexpr int kBrowserTopPx = wholePixels(135);
constexpr int kFrameGapPx = wholePixels(45);   // between the browser and the buttons' frame
// The window's 510 twips below the frame hold its caption bar too: the client keeps 60.
constexpr int kBottomPx = wholePixels(60);
constexpr int kFrameHeightPx = 40;
constexpr int kHookAttempts = 200;
constexpr int kHookRetryMs = 50;
// How often, and for how long at most, the window looks at its browser for the page: before it
// comes on the screen, until the page shows more than its background; after, until it shows the
// page as pictured. The time is the clock's, not a count of looks: on a busy machine each picture
// of the browser takes long, and a window must not wait for its page many times longer.
constexpr int kPageLookMs = 40;
constexpr int kPageLooksForMs = 10000;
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
    Frame1->setFixedHeight(kFrameHeightPx);
    // The browser takes what the window gives it, the buttons' frame stays below it: a window
    // made larger (maximised) shows more of the page, a smaller one scrolls it, down to the title,
    // the headings and one proposal, with every button in sight.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBrowserLeftPx, kBrowserTopPx, kBrowserLeftPx, kBottomPx);
    layout->setSpacing(kFrameGapPx);
    layout->addWidget(wb, 1);
    layout->addWidget(Frame1);
    wb->setMinimumHeight(wholePixels(matchBrowserSize({}, 1).height));
    m_pagePicture = new QLabel(this);
    m_pagePicture->setObjectName(QStringLiteral("pagePicture"));
    // Clicks, the wheel and keys go to the page beneath.
    m_pagePicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pagePicture->hide();
    // Settled once its page of proposals is ready.
    shell::setSettledCheck(*this, [this] { return !m_busy; });
    // Esc is Cancel, also while the page has the focus, and at once while a page loads (as the
    // close box: Cancel needs nothing of the page).
    platform::cancelOnEscape(this, [this] {
        if (onClose)
            onClose();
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
    handOverToPage();   // a picture of another page
    // Sized for the page, unless the user has maximised the window.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        resize(wholePixels(browserWidthTwips) + 2 * kBrowserLeftPx,
               kBrowserTopPx + wholePixels(browserHeightTwips) + kFrameGapPx + kFrameHeightPx + kBottomPx);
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
    m_forward->hookButton(m_life, [this, attempt, generation](bool hooked) {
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
        wb, m_life, [this, generation] { return isVisible() && generation == m_pageGeneration; },
        [this, generation](bool) { awaitPagePicture(generation, QDeadlineTimer(kPageLooksForMs)); });
}

// The page's frames drawn, the window waits until its browser shows more than the background,
// which its picture will show.
void frmMatches::awaitPagePicture(int generation, QDeadlineTimer until)
{
    if (!isVisible() || generation != m_pageGeneration)
        return;
    // (A browser that cannot be pictured is not waited for.)
    const QImage seen = until.hasExpired() ? QImage() : wb->grab().toImage();
    if (m_inSight || seen.isNull() || !shell::isPlainPicture(seen)) {
        comeIntoSight();
        if (onPageShown)
            onPageShown();
        return;
    }
    QTimer::singleShot(kPageLookMs, this, [this, generation, until] { awaitPagePicture(generation, until); });
}

// Its page drawn, the window goes on the screen: where the window manager places it the first
// time, where it stood when last seen after that. Its browser draws the page again for the window
// on the screen, a moment later or seconds on a busy machine, and the program's own first
// drawing there may come as late: a picture of the window as drawn is what the desktop shows from
// the moment the window is mapped (its background), and what the window shows over its browser
// until the browser shows the page there.
void frmMatches::comeIntoSight()
{
    if (m_inSight)
        return;
    m_inSight = true;
    cmdOK->setDefault(true);
    if (testAttribute(Qt::WA_DontShowOnScreen)) {
        const QImage picture = grab().toImage();
        const qreal ratio = devicePixelRatioF();
        const QRect page(wb->geometry().topLeft() * ratio, wb->geometry().size() * ratio);
        QPixmap pagePicture = QPixmap::fromImage(picture.copy(page));
        pagePicture.setDevicePixelRatio(ratio);
        m_pagePicture->setPixmap(pagePicture);
        m_pagePicture->setGeometry(wb->geometry());
        m_pagePicture->show();
        m_pagePicture->raise();
        m_pageUsed = false;
        (wb->focusProxy() ? wb->focusProxy() : static_cast<QWidget*>(wb))->installEventFilter(this);
        m_puttingOnScreen = true;
        hide();
        setAttribute(Qt::WA_DontShowOnScreen, false);
        if (m_placeWhenSeen)
            move(*m_placeWhenSeen);
        platform::setWindowBackdrop(this, picture);
        show();
        m_puttingOnScreen = false;
        // The page's own frames on the screen first: a frame drawn before may still be in the
        // browser.
        // The picture stays kPageLooksForMs at most from now, however long the frames take.
        const int generation = m_pageGeneration;
        const QDeadlineTimer until(kPageLooksForMs);
        shell::whenPageDrawn(
            wb, m_life, [this, generation] { return !m_pagePicture->isHidden() && generation == m_pageGeneration; },
            [this, generation, until](bool) { handOverOnceShown(generation, until); });
    }
    raise();
    activateWindow();
}

// The picture stays until the window stands on the screen in front: the window manager maps it
// when it comes to it, seconds after show() on a busy machine, and the browser draws its frames
// and is pictured meanwhile; a backdrop unset before then leaves the mapped window showing the
// screen beneath until the program draws there. In front means exposed and active (the window
// manager raises the window it activates), or exposed once the time is up (a window manager that
// does not activate it). Then it stays until the browser shows the page as pictured; once the
// user has clicked or typed in the page beneath, until it shows more than its background; at most
// until then.
void frmMatches::handOverOnceShown(int generation, QDeadlineTimer until)
{
    if (m_pagePicture->isHidden() || !isVisible() || generation != m_pageGeneration)
        return;
    const bool exposed = windowHandle() && windowHandle()->isExposed();
    if (exposed && (isActiveWindow() || until.hasExpired())) {
        const QImage seen = until.hasExpired() ? QImage() : wb->grab().toImage();
        if (seen.isNull() || shell::showsSamePicture(seen, m_pagePicture->pixmap().toImage())
            || (m_pageUsed && !shell::isPlainPicture(seen))) {
            handOverToPage();
            return;
        }
    }
    QTimer::singleShot(kPageLookMs, this, [this, generation, until] { handOverOnceShown(generation, until); });
}

// The browser shows the page on the screen as pictured (or the user works in it): the picture
// gives way, and the window's background is unset again.
void frmMatches::handOverToPage()
{
    if (m_pagePicture->isHidden())
        return;
    m_pagePicture->hide();
    m_pagePicture->clear();
    platform::clearWindowBackdrop(this);
}

// The picture is of the window at its former size: the browser shows the page laid out anew.
void frmMatches::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().isValid() && event->oldSize() != event->size())
        handOverToPage();
}

bool frmMatches::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        m_pageUsed = true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmMatches::runScript(const QString& script)
{
    platform::runPageScript(wb->page(), script);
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
        handOverToPage();
        m_busy.reset();   // a window closed before its page was ready leaves no busy cursor behind
    }
    QWidget::hideEvent(event);
}

} // namespace coordination
