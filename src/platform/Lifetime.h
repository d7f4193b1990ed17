#pragma once
// The life of a window as its answers see it. A web page answers the scripts it was asked to run
// even when it is deleted first: QWidget's destructor deletes a window's views, whose pages then
// answer every check still pending, after the window's own destructor has run and its members
// are gone. A QPointer to the window is still set then (it is cleared only by QObject's
// destructor, later). A window holds a Lifetime as its last member, so that it ends as soon as
// the window's destruction begins, and hands its answers over through guard().
#include <QObject>

#include <memory>
#include <utility>

namespace platform {

class Lifetime {
public:
    explicit Lifetime(QObject* holder) : m_holder(holder) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // The holder, for timers that end with it.
    QObject* holder() const { return m_holder; }

    // Whether the holder still lives, as seen from an answer that may come after its end.
    class Watch {
    public:
        bool alive() const { return !m_token.expired(); }

    private:
        friend class Lifetime;
        explicit Watch(std::weak_ptr<const char> token) : m_token(std::move(token)) {}
        std::weak_ptr<const char> m_token;
    };
    Watch watch() const { return Watch(m_token); }

    // f, called only while the holder lives (an answer after its end is dropped).
    template <typename F>
    auto guard(F f) const
    {
        return [watch = watch(), f = std::move(f)](auto&&... args) {
            if (watch.alive())
                f(std::forward<decltype(args)>(args)...);
        };
    }

private:
    QObject* m_holder;
    std::shared_ptr<const char> m_token = std::make_shared<const char>();
};

} // namespace platform
