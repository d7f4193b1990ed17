#pragma once
// When a page has drawn itself in its view: the web engine draws in a process of its own, and a
// view just shown (or just loaded) shows its background until its first frames arrive, seconds
// on a loaded machine. The page is asked, from the view's own event loop, until it has drawn two
// frames since the wait started.
#include "platform/Lifetime.h"

#include <functional>

class QImage;
class QWebEngineView;

namespace shell {

// Calls drawn(true) once the current document of view has drawn two frames since this call (the
// view must be visible for that), looking every intervalMs, or drawn(false) after attempts *
// intervalMs without them: a window waiting for its page is never left waiting. The wait ends
// with the life of the window that waits: nothing is called once its destruction has begun, nor
// when stillWanted() answers false by then.
void whenPageDrawn(QWebEngineView* view, const platform::Lifetime& life, std::function<bool()> stillWanted,
                   std::function<void(bool framesSeen)> drawn, int attempts = 200,
                   int intervalMs = 50);

// A picture of one colour: a view that shows its background only, nothing of its page yet.
bool isPlainPicture(const QImage& picture);
// Two pictures of a view of the same size that agree in all but a few scattered pixels: the view
// shows the page as it was pictured.
bool showsSamePicture(const QImage& seen, const QImage& pictured);

} // namespace shell