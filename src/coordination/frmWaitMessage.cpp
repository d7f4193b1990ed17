#include "coordination/frmWaitMessage.h"

#include "platform/PageScript.h"
#include "platform/WindowPlacement.h"
#include "shell/LinkHookPage.h"
#include "shell/PageDrawn.h"
#include "shell/PageText.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWindow>

#include <cstdlib>

namespace coordination {

namespace {
constexpr int kWidthPx = 320;
constexpr int kHeightPx = 96;
// The colours of anim.html.
const QColor kBackground(0xf4, 0xf7, 0xfb);
const QColor kBorder(0x7a, 0x95, 0xb8);
const QColor kText(0x1e, 0x3a, 0x5f);
const QColor kRingTrack(0xd3, 0xde, 0xee);
const QColor kRing(0x3f, 0x6f, 0xb5);
constexpr int kTurnMs = 1000;   // one turn of the ring, as the page's
constexpr int kFrameMs = 40;

// The pixels of a picture of the window in the colour of its text (its letters' smoothed edges
// included).
int textPixels(const QImage& picture)
{
    constexpr int by = 24;
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            n += std::abs(qRed(p) - kText.red()) < by && std::abs(qGreen(p) - kText.green()) < by
                 && std::abs(qBlue(p) - kText.blue()) < by;
        }
    return n;
}

} // namespace

// The page's look drawn by the window itself: the ring turning, the text beside it.
class WaitDrawing : public QWidget {
public:
    explicit WaitDrawing(frmWaitMessage* window) : QWidget(window), m_window(window)
    {
        setObjectName(QStringLiteral("waitDrawing"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_turn.setInterval(kFrameMs);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            m_degrees = (m_degrees + 360 * kFrameMs / kTurnMs) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_turn.start(); }
    void hideEvent(QHideEvent*) override { m_turn.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), kBackground);
        p.setPen(kBorder);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        QFont font = this->font();
        font.setPixelSize(18);
        font.setBold(true);
        const QString text = m_window->waitMessageText();
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        constexpr int ring = 34;
        constexpr int gap = 18;
        // Right to left as the page: the ring, then the text to its left.
        const int whole = ring + (text.isEmpty() ? 0 : gap + textWidth);
        const int right = (width() + whole) / 2;
        const QRectF ringRect(right - ring + 4, (height() - ring) / 2.0 + 4, ring - 8, ring - 8);
        p.setPen(QPen(kRingTrack, 4));
        p.drawEllipse(ringRect);
        p.setPen(QPen(kRing, 4, Qt::SolidLine, Qt::RoundCap));
        // A quarter of the circle from the top, turned clockwise.
        p.drawArc(ringRect, (90 - m_degrees) * 16, -90 * 16);
        p.setFont(font);
        p.setPen(kText);
        p.drawText(QRect(right - whole, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text);
    }

private:
    frmWaitMessage* m_window;
    QTimer m_turn;
    int m_degrees = 0;
};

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
    wb->page()->setBackgroundColor(kBackground);
    layout->addWidget(wb);
    // Over the view until the page has drawn itself since the window was shown.
    m_drawing = new WaitDrawing(this);
    m_drawing->setGeometry(rect());
    m_drawing->raise();
    connect(wb, &QWebEngineView::loadFinished, this, &frmWaitMessage::wb_NavigateComplete2);
    // The pages ship beside the program.
    wb->load(QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath())
                                     .filePath(QStringLiteral("pages/anim.html"))));
}

void frmWaitMessage::setWaitMessageText(const QString& text)
{
    m_text = text;
    m_drawing->update();
    if (m_pageReady)
        writeText();
}

bool frmWaitMessage::isDrawnByItself() const
{
    return m_drawing->isVisible();
}

// Centred over the owner as it stands now, wholly on its screen.
void frmWaitMessage::showWaiting()
{
    if (!isVisible()) {
        ++m_shows;
        m_drawing->show();
        m_drawing->raise();
    }
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        const QScreen* screen = owner->screen();
        move(platform::centredOver(size(), owner->frameGeometry(),
                                   screen ? screen->availableGeometry() : QRect())
                 .topLeft());
    }
    show();
    raise();
    if (m_pageReady)
        awaitPageFrames();
}

void frmWaitMessage::showWaitingInSight()
{
    showWaiting();
    const auto exposed = [this] { return windowHandle() && windowHandle()->isExposed(); };
    if (!exposed()) {
        // The window manager maps the window and the display asks for its drawing.
        QEventLoop loop;
        QTimer look;
        look.setInterval(kExposedLookMs);
        connect(&look, &QTimer::timeout, &loop, [&] {
            if (exposed())
                loop.quit();
        });
        QTimer::singleShot(kExposedLimitMs, &loop, &QEventLoop::quit);
        look.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    repaint();
    // The drawing goes out to the display before the thread turns to its work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmWaitMessage::unload()
{
    hide();
}

void frmWaitMessage::wb_NavigateComplete2(bool ok)
{
    // A page that did not load leaves the window's own drawing in its place.
    m_pageReady = ok;
    if (!ok)
        return;
    writeText();
    if (isVisible())
        awaitPageFrames();
}

void frmWaitMessage::writeText()
{
    platform::runPageScript(wb->page(), setElementTextScript(QStringLiteral("spnMessage"), m_text));
}

// The page, its text written before this, takes over once it has drawn frames in the shown
// window.
void frmWaitMessage::awaitPageFrames()
{
    const int show = m_shows;
    shell::whenPageDrawn(
        wb, m_life, [this, show] { return isVisible() && show == m_shows; },
        [this](bool framesSeen) {
            if (framesSeen)
                handOverOnceInSight(m_shows);
        });
}

// A page that has drawn its frames may reach the screen later on a busy machine, and the view
// may still show a frame drawn before the text was written: the window's own drawing stays until
// the view shows the text as the drawing does, in the same picture as the rest of the page.
void frmWaitMessage::handOverOnceInSight(int show)
{
    if (!isVisible() || show != m_shows || !m_drawing->isVisible())
        return;
    const QImage seen = wb->grab().toImage();
    // the window's drawing is pictured only once the view shows more than its background
    if (!seen.isNull() && !shell::isPlainPicture(seen) && textPixels(seen) * 2 >= textPixels(m_drawing->grab().toImage())) {
        m_drawing->hide();
        return;
    }
    QTimer::singleShot(kInSightLookMs, this, [this, show] { handOverOnceInSight(show); });
}

} // namespace coordination
