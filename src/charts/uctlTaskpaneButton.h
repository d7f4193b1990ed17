#pragma once
// The task-pane button: drawn from one bitmap per state, stretched by nine pieces (corners kept,
// edges and centre stretched), its caption in bold at the right beside a small icon. The pixels
// left in the background colour (the bitmap's black ones) are cut out of the widget, so the
// button has the bitmap's shape. Five states; a "check" button toggles and shows its second
// caption while checked.
#include <QImage>
#include <QRegion>
#include <QVariantMap>
#include <QWidget>

#include <array>

class QTimer;

enum taskpaneButtonState : qint16 {
    tbsNormal = 0,
    tbsDisabled = 1,
    tbsPressed = 2,
    tbsHover = 3,
    tbsChecked = 4,
};

class uctlTaskpaneButton : public QWidget {
    Q_OBJECT
public:
    // The background colour that the bitmaps' transparent pixels leave, cut out of the widget.
    static constexpr QRgb kBackColor = qRgb(255, 0, 0);
    // Corners and edges of the nine-piece drawing, in pixels.
    static constexpr int kCornerPixels = 8;

    explicit uctlTaskpaneButton(QWidget* parent = nullptr);

    qint16 getState() const { return currentState; }
    // Stores the state and redraws, when it differs from the current one.
    void setState(qint16 state);

    QString caption() const { return m_caption; }
    void setCaption(const QString& text);
    QString downCaption() const { return m_downCaption; }
    void setDownCaption(const QString& text);
    QString buttonType() const { return m_buttonType; }
    void setButtonType(const QString& type);   // "check" (exactly) makes a toggle

    // True unless disabled. Enabling turns a disabled button normal; disabling any other state
    // makes it disabled.
    bool enabled() const { return currentState != tbsDisabled; }
    void setEnabledState(bool on);

    // The text now drawn: the second caption of a checked toggle, else the caption.
    QString shownCaption() const;
    // The narrowest width that draws either caption whole beside the icon, pressed or not.
    int captionsWidth() const;

    // The stored properties ("Caption", "downCaption", "buttonType", "Enabled" as 0 / -1).
    // Reading a bag without "Enabled" gives a disabled button.
    QVariantMap writeProperties() const;
    void readProperties(const QVariantMap& bag);

    // The drawing, as the screen shows it (background colour where nothing was drawn).
    const QImage& drawing() const { return m_drawing; }
    // The drawing without the pixels of colour.
    QRegion CreateRgnFromSelf(QRgb colour) const;
    static QRegion CreateRgnFromBitmap(const QImage& picture, QRgb colour);

    // How often the button was drawn (tests: a property written with its own value does not
    // redraw).
    int drawCount() const { return m_drawCount; }
    bool leaveTimerRunning() const;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void redraw();
    void timerLeave_Timer();

    qint16 currentState = tbsNormal;
    QString m_caption;
    QString m_downCaption;
    QString m_buttonType;
    std::array<QImage, 5> stateBitmaps;
    QImage iconPicture;
    QTimer* timerLeave = nullptr;
    QImage m_drawing;
    bool m_pressedInside = false;
    int m_drawCount = 0;
};
