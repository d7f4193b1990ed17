#pragma once
// The page-event forwarder: lets a window learn of clicks on the pages it shows in a browser.
//
// Page convention: a hidden input `theID` (or `theRowIndx`) and a hidden button `notifier`. The
// page's script puts the event's text into the input and clicks the button. Once the owner has
// hooked the button (hookButton, from a timer tick, after the page has loaded), each click calls
// My_Default_Method with the input's value, and the forwarder calls the owner's handler by name
// with that text. The forwarder passes text only; the owner range-checks what it receives.
//
// Use: create one forwarder per page, Set_Destination(owner, "clickEventHandler"), attach(page)
// before loading it, then call hookButton from a timer until it reports true. A rebuilt page is
// hooked again with the same forwarder.
//
// A hooked button carries the attribute data-forwarded, so whoever reads the page can tell that
// its clicks are now forwarded.
//
// The bridge lives in a script world of its own: the page's scripts reach it only through the
// button, never directly.
#include "platform/Lifetime.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWebChannel;
class QWebEnginePage;

class clsForward : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& value)>;

    explicit clsForward(QObject* parent = nullptr);   // runs Class_Initialize

    // Disables the forwarder: clicks are ignored until Set_Destination.
    void Class_Initialize();
    // Calls target's procedure named methodName on each click and enables the forwarder. The
    // procedure is a slot or Q_INVOKABLE taking the event text (QString), or taking nothing (it
    // then reads value()).
    void Set_Destination(QObject* target, const QString& methodName);
    // The same with a function in place of a named procedure.
    void Set_Destination(Handler handler);

    bool isEnabled() const { return m_enabled; }
    // The event text of the last click that was forwarded.
    QString value() const { return m_value; }

    // The click of the page's button. When enabled, hands value to the destination; when not,
    // does nothing. False when nothing was called.
    Q_INVOKABLE bool My_Default_Method(const QString& value);

    // Makes the forwarder reachable from the pages that page will load. Call before loading.
    void attach(QWebEnginePage* page);
    // Tries to hook the button of the page now shown: done(true) once the page is complete, the
    // button exists and its click is forwarded; done(false) otherwise (try again later). The
    // page's answer reaches done only while owner (the Lifetime of whoever asked) lives.
    void hookButton(const platform::Lifetime& owner, std::function<void(bool hooked)> done);

private:
    bool m_enabled = false;
    QPointer<QObject> m_target;
    QString m_methodName;
    Handler m_handler;
    QString m_value;
    QPointer<QWebEnginePage> m_page;
    QWebChannel* m_channel = nullptr;
};
