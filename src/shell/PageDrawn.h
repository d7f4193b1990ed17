#pragma once
// When a page has drawn itself in its view: the web engine draws in a process of its own, and a
// view just shown (or just loaded) shows its background until its first frames arrive, seconds
// on a loaded machine. The page is asked, from the view's own event loop, until it has drawn two
// frames since the wait started.
#include <functional>

class QObject;
class QWebEngineView;

namespace shell {

// Calls drawn(true) once the current document of view has drawn two frames since this call (the
// view must be visible for that), looking every intervalMs, or drawn(false) after attempts *
// intervalMs without them: a window waiting for its page is never left waiting. Nothing is called when context is
// deleted first or when stillWanted() answers false by then.
void whenPageDrawn(QWebEngineView* view, QObject* context, std::function<bool()> stillWanted,
                   std::function<void(bool framesSeen)> drawn, int attempts = 200,
                   int intervalMs = 50);

} // namespace shell