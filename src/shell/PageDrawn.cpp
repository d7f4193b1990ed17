#include "shell/PageDrawn.h"

#include "platform/PageScript.h"

#include <QImage>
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
    platform::Lifetime::Watch life;
    const platform::Lifetime* lifetime = nullptr;   // the window's, while life lasts
    QObject* context = nullptr;   // the window that waits, while life lasts
    std::function<bool()> stillWanted;
    std::function<void(bool framesSeen)> drawn;
    int intervalMs = 0;
    bool over = false;

    bool wanted() const { return !over && life.alive() && (!stillWanted || stillWanted()); }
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
    const auto answered = [wait](const QVariant& answer) {
        if (!wait->wanted())
            return;
        if (answer.toBool())
            wait->finish(true);
        else
            QTimer::singleShot(wait->intervalMs, wait->context, [wait] { look(wait, false); });
    };
    platform::runPageScript(wait->view->page(), framesScript(first), *wait->lifetime, answered);
}

} // namespace

void whenPageDrawn(QWebEngineView* view, const platform::Lifetime& life,
                   std::function<bool()> stillWanted, std::function<void(bool framesSeen)> drawn,
                   int attempts, int intervalMs)
{
    auto wait = std::make_shared<Wait>(Wait{view, life.watch(), &life, life.holder(), std::move(stillWanted),
                                            std::move(drawn), intervalMs});
    // An answer that never comes (a page that hangs) does not keep the caller waiting.
    QTimer::singleShot(attempts * intervalMs, wait->context, [wait] { wait->finish(false); });
    look(wait, true);
}

bool isPlainPicture(const QImage& picture)
{
    const QRgb first = picture.isNull() ? 0 : picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != first)
                return false;
    return true;
}

bool showsSamePicture(const QImage& seen, const QImage& pictured)
{
    if (seen.isNull() || seen.size() != pictured.size())
        return false;
    const QImage a = seen.convertToFormat(QImage::Format_RGB32);
    const QImage b = pictured.convertToFormat(QImage::Format_RGB32);
    // One pixel in a thousand may differ: a caret, a focus ring, a smoothed edge.
    const qint64 allowed = qint64(a.width()) * a.height() / 1000;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (lineA[x] != lineB[x] && ++differing > allowed)
                return false;
    }
    return true;
}

} // namespace shell