/*
 * Routes the Esc key through event filters on the whole application. One filter per window turns a
 * plain Esc into that window's cancel function, unless a predicate leaves the key to the control.
 * Another, shared by the application, takes an Esc pressed inside a web view and sends it to the
 * widget around the view. That second press passes the application's filters again, so a window's
 * filter can still act on it.
 */
#include "platform/EscapeKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWebEngineView>
#include <QWidget>

namespace platform {

namespace {

// Watches every key press of the application (a web view's page gets its keys before any
// filter on the view could see them) and takes the Esc meant for its window.
class EscapeFilter : public QObject {
public:
    // The window becomes the parent, so the filter is deleted with it and Qt then removes it from
    // the application.
    EscapeFilter(QWidget* window, std::function<void()> cancel,
                 std::function<bool(QObject*)> keepsEscape)
        : QObject(window), m_window(window), m_cancel(std::move(cancel)),
          m_keepsEscape(std::move(keepsEscape))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The pointer turns null once the window is being destroyed, a little before its child,
        // this filter, goes too.
        if (event->type() != QEvent::KeyPress || !m_window || !m_window->isVisible())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Leaves Esc to dialogs and popups, which are windows of their own.
        if (!widget || widget->window() != m_window)
            return false;
        if (m_keepsEscape && m_keepsEscape(watched))
            return false;
        m_cancel();
        return true;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_cancel;
    std::function<bool(QObject*)> m_keepsEscape;
};

// Hands an Esc meant for a page to the control that holds its web view.
class WebViewEscape : public QObject {
public:
    explicit WebViewEscape(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        QWidget* holder = nullptr;
        // Climbs from the widget that got the key to the nearest web view and takes its parent,
        // but goes no further than the window's edge. Without a view on the way, the key is left
        // alone.
        for (auto* w = qobject_cast<QWidget*>(watched); w && !holder; w = w->parentWidget()) {
            if (qobject_cast<QWebEngineView*>(w))
                holder = w->parentWidget();
            if (w->isWindow())
                break;
        }
        if (!holder)
            return false;
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(holder, &again);
        // Stops the original press, so the page does not act on it as well.
        return true;
    }
};

} // namespace

void passEscapeOutOfWebViews()
{
    // Becomes null when the application deletes the filter, so repeated calls install one and a
    // later application gets its own.
    static QPointer<WebViewEscape> filter;
    if (!filter && qApp)
        filter = new WebViewEscape(qApp);
}

void cancelOnEscape(QWidget* window, std::function<void()> cancel,
                    std::function<bool(QObject*)> keepsEscape)
{
    new EscapeFilter(window, std::move(cancel), std::move(keepsEscape));
}

} // namespace platform
