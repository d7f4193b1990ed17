#include "shell/PageDrawn.h"

#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace shell {

namespace {

// Counts the frames the document draws from the first look on (a new document counts from its
// own first look); answers whether two were drawn. With reset the count starts again.
QString framesScript(bool reset)
{
    return QStringLiteral("(function(){var w=window;%1"
                          "if(w.__dunmarFrames===undefined){w.__dunmarFrames=0;"
                          "var tick=function(){if(++w.__dunmarFrames<2)requestAnimationFrame(tick);};"
                          "requestAnimationFrame(tick);}"
                          "return w.__dunmarFrames>=2;})()")
        .arg(reset ? QStringLiteral("delete w.__dunmarFrames;") : QString());
}

struct Wait {
    QPointer<QWebEngineView> view;
    QPointer<QObject> context;
    std::function<bool()> stillWanted;
    std::function<void(bool framesSeen)> drawn;
    int intervalMs = 0;
    bool over = false;

    bool wanted() const { return !over && context && (!stillWanted || stillWanted()); }
    void finish(bool framesSeen)
    {
        if (!wanted())
            return;
        over = true;
        drawn(framesSeen);
    }
};

void look(const std::shared_ptr<Wait>& wait, bool first)
{
    if (!wait->wanted() || !wait->view)
        return;
    wait->view->page()->runJavaScript(framesScript(first), [wait](const QVariant& answer) {
        if (!wait->wanted())
            return;
        if (answer.toBool())
            wait->finish(true);
        else
            QTimer::singleShot(wait->intervalMs, wait->context, [wait] { look(wait, false); });
    });
}

} // namespace

void whenPageDrawn(QWebEngineView* view, QObject* context, std::function<bool()> stillWanted,
                   std::function<void(bool framesSeen)> drawn, int attempts,
                   int intervalMs)
{
    auto wait = std::make_shared<Wait>();
    wait->view = view;
    wait->context = context;
    wait->stillWanted = std::move(stillWanted);
    wait->drawn = std::move(drawn);
    wait->intervalMs = intervalMs;
    // An answer that never comes (a page that hangs) does not keep the caller waiting.
    QTimer::singleShot(attempts * intervalMs, context, [wait] { wait->finish(false); });
    look(wait, true);
}

} // namespace shell