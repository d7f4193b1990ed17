/*
 * Draws a button from nine-piece state pictures, a caption and an icon, and turns mouse events
 * into state changes and a Click signal. A changed state, caption or type leads to redraw, which
 * renders the whole button into an off-screen image and cuts the widget's outline from it.
 * paintEvent then copies that image, rendering again first if the size no longer fits. Hover
 * begins with a mouse move and ends when a polling timer finds the cursor outside.
 */
#include "charts/uctlTaskpaneButton.h"

#include "charts/NinePiece.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

QImage loadButtonPicture(const QString& name)
{
    return charts::loadProgramBitmap(QStringLiteral("images/taskpanes/buttons/") + name);
}

// The caption's font, and its space at the button's right: the icon and the gaps around it.
QFont captionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSize(11);
    return font;
}
constexpr int kCaptionRightGap = 8;
constexpr int kPressedShift = 2;

// The checked state has no colour of its own, so the caller passes in the colour last used and
// gets it back unchanged.
QColor captionColour(qint16 state, const QColor& previous)
{
    switch (state) {
    case tbsNormal: return QColor(255, 255, 255);
    case tbsDisabled: return QColor(150, 150, 150);
    case tbsPressed:
    case tbsHover: return QColor(255, 255, 0);
    default: return previous;   // checked: the colour of the previous drawing
    }
}

} // namespace

uctlTaskpaneButton::uctlTaskpaneButton(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, moves arrive only while a mouse button is held, and hover would not start.
    setMouseTracking(true);
    // Qt need not erase the background first, because paintEvent covers the whole widget with the
    // finished image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The order matters: redraw picks the picture by using the state's number as the index.
    static const char* names[] = {"button.bmp", "button_disabled.bmp", "button_down.bmp",
                                  "button_over.bmp", "button_checked.bmp"};
    for (int i = 0; i < 5; ++i)
        stateBitmaps[i] = loadButtonPicture(QString::fromLatin1(names[i]));
    iconPicture = loadButtonPicture(QStringLiteral("mini_add.bmp"));
    timerLeave = new QTimer(this);
    timerLeave->setObjectName(QStringLiteral("timerLeave"));
    timerLeave->setInterval(100);
    connect(timerLeave, &QTimer::timeout, this, &uctlTaskpaneButton::timerLeave_Timer);
}

void uctlTaskpaneButton::setState(qint16 state)
{
    // Out-of-range values are ignored because the state indexes stateBitmaps; an unchanged state
    // costs no redraw.
    if (state < tbsNormal || state > tbsChecked || state == currentState)
        return;
    currentState = state;
    redraw();
}

void uctlTaskpaneButton::setCaption(const QString& text)
{
    if (text == m_caption)
        return;
    m_caption = text;
    redraw();
}

void uctlTaskpaneButton::setDownCaption(const QString& text)
{
    if (text == m_downCaption)
        return;
    m_downCaption = text;
    redraw();
}

void uctlTaskpaneButton::setButtonType(const QString& type)
{
    if (type == m_buttonType)
        return;
    m_buttonType = type;
    redraw();
}

void uctlTaskpaneButton::setEnabledState(bool on)
{
    if (on) {
        // Only a disabled button is reset, so enabling one that is hovered, pressed or checked
        // keeps its state.
        if (currentState == tbsDisabled)
            setState(tbsNormal);
    } else if (currentState != tbsDisabled) {
        setState(tbsDisabled);
    }
}

QString uctlTaskpaneButton::shownCaption() const
{
    return m_buttonType == QLatin1String("check") && currentState == tbsChecked ? m_downCaption
                                                                              : m_caption;
}

QVariantMap uctlTaskpaneButton::writeProperties() const
{
    // Of the state, only disabled or not is stored: a checked button is read back as normal.
    return {{QStringLiteral("Caption"), m_caption},
            {QStringLiteral("downCaption"), m_downCaption},
            {QStringLiteral("buttonType"), m_buttonType},
            {QStringLiteral("Enabled"), currentState == tbsDisabled ? 0 : -1}};
}

void uctlTaskpaneButton::readProperties(const QVariantMap& bag)
{
    // The fields are set directly rather than through the setters, so one redraw serves them all.
    // A missing Enabled entry reads as 0 and disables the button.
    m_caption = bag.value(QStringLiteral("Caption")).toString();
    m_downCaption = bag.value(QStringLiteral("downCaption")).toString();
    m_buttonType = bag.value(QStringLiteral("buttonType")).toString();
    currentState = bag.value(QStringLiteral("Enabled")).toInt() != 0 ? tbsNormal : tbsDisabled;
    redraw();
}

// Measures the wider of both captions, so switching between them needs no other width. With
// captions of 60 and 45 pixels and an icon 16 wide, the result is 60 + 8 + 16 + 2 = 86.
int uctlTaskpaneButton::captionsWidth() const
{
    const QFontMetrics fm(captionFont());
    const int text = std::max(fm.horizontalAdvance(m_caption), fm.horizontalAdvance(m_downCaption));
    return text + kCaptionRightGap + iconPicture.width() + kPressedShift;
}

bool uctlTaskpaneButton::leaveTimerRunning() const
{
    return timerLeave->isActive();
}

void uctlTaskpaneButton::resizeEvent(QResizeEvent*)
{
    if (!m_caption.isEmpty())
        redraw();
}

void uctlTaskpaneButton::redraw()
{
    ++m_drawCount;
    const int w = width(), h = height();
    if (w < 1 || h < 1)
        return;
    // The last caption colour is kept in a dynamic property between drawings; the first drawing
    // starts from white.
    const QColor previousText = m_drawing.isNull() ? QColor(255, 255, 255)
                                                   : QColor(property("captionColour").value<QColor>());
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor::fromRgb(kBackColor));
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    charts::drawNinePiece(p, stateBitmaps[currentState], QSize(w, h), kCornerPixels);
    const QFont font = captionFont();
    p.setFont(font);
    const QColor text = captionColour(currentState, previousText);
    setProperty("captionColour", text);
    p.setPen(text);
    const QString caption = shownCaption();
    const QFontMetrics fm(font);
    const int cx = fm.horizontalAdvance(caption);
    const int cy = fm.height();
    const int off = currentState == tbsPressed ? kPressedShift : 0;
    const int iw = iconPicture.width(), ih = iconPicture.height();
    if (!iconPicture.isNull())
        p.drawImage(QPoint(w - iw - 4 + off, (h - ih) / 2 + off), iconPicture);
    // The caption is right-aligned before the icon. At w = 120, cx = 60 and iw = 16 it starts at
    // 36 and ends at 96, and the icon starts at 100; pressing moves both by 2. The ascent is added
    // because drawText expects the baseline.
    p.drawText(QPoint(w - kCaptionRightGap - cx - iw + off, h / 2 - cy / 2 + off + fm.ascent()), caption);
    p.end();
    m_drawing = img;
    // Must follow the assignment of m_drawing, which the region is computed from. Pixels still in
    // the back colour drop out of the widget's shape.
    setMask(CreateRgnFromSelf(kBackColor));
    update();
}

// Starts from the full rectangle and subtracts each horizontal run of the given colour, ignoring
// alpha. In a row 5 wide with matches at x = 1 and 2, the run opens at 1 and is removed at x = 3
// with width 2.
QRegion uctlTaskpaneButton::CreateRgnFromBitmap(const QImage& picture, QRgb colour)
{
    const int w = picture.width(), h = picture.height();
    QRegion r(0, 0, w, h);
    if (w < 1)
        return r;
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int run = -1;
        for (int x = 0; x < w; ++x) {
            if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                if (run < 0)
                    run = x;
                // A run touching the right edge has no following pixel to close it, so it is
                // removed here, with the current pixel included.
                if (x == w - 1)
                    r -= QRegion(run, y, x + 1 - run, 1);
            } else if (run >= 0) {
                r -= QRegion(run, y, x - run, 1);
                run = -1;
            }
        }
    }
    return r;
}

QRegion uctlTaskpaneButton::CreateRgnFromSelf(QRgb colour) const
{
    if (m_drawing.isNull())
        return QRegion(0, 0, width(), height());
    return CreateRgnFromBitmap(m_drawing, colour);
}

void uctlTaskpaneButton::paintEvent(QPaintEvent*)
{
    if (m_drawing.isNull() || m_drawing.size() != size())
        redraw();
    QPainter p(this);
    p.drawImage(0, 0, m_drawing);
}

void uctlTaskpaneButton::mousePressEvent(QMouseEvent* e)
{
    m_pressedInside = true;
    if (currentState == tbsDisabled)
        return;
    // A check button toggles on the press, so the new state is already in place when Click is
    // emitted on release.
    if (m_buttonType != QLatin1String("check"))
        setState(tbsPressed);
    else if (currentState == tbsChecked)
        setState(tbsNormal);
    else
        setState(tbsChecked);
    e->accept();
}

void uctlTaskpaneButton::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = m_pressedInside && rect().contains(e->position().toPoint());
    m_pressedInside = false;
    // The state changes before Click is emitted, so connected slots see the button as hovered, no
    // longer pressed.
    if (currentState == tbsPressed)
        setState(tbsHover);
    // Disabled buttons raise no Click.
    if (click && currentState != tbsDisabled)
        emit Click();
}

void uctlTaskpaneButton::mouseMoveEvent(QMouseEvent*)
{
    // The first move turns on hover; a further move while hovered starts the timer that watches
    // for the cursor leaving.
    if (currentState == tbsNormal)
        setState(tbsHover);
    else if (currentState == tbsHover && !timerLeave->isActive())
        timerLeave->start();
}

void uctlTaskpaneButton::timerLeave_Timer()
{
    // Compared in screen coordinates, since QCursor::pos() is global and is polled without a mouse
    // event.
    const QRect screenRect(mapToGlobal(QPoint(0, 0)), size());
    // Edges included.
    if (screenRect.adjusted(0, 0, 1, 1).contains(QCursor::pos()))
        return;
    if (currentState == tbsHover)
        setState(tbsNormal);
}
