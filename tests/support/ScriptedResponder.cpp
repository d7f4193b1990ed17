/*
 * Records each request with the pointer shape of that moment, then answers it from the queue,
 * first in first out, or by a default chosen from its kind and buttons. The installed lambda holds
 * this object's address, so the destructor takes it out again.
 */
#include "support/ScriptedResponder.h"

#include <QCursor>
#include <QGuiApplication>

namespace testsupport {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgRequest;
using platform::MsgResult;

ScriptedResponder::ScriptedResponder()
{
    platform::setResponder([this](const MsgRequest& req) {
        m_shown.append(req);
        const QCursor* pointer = QGuiApplication::overrideCursor();
        m_pointers.append(pointer ? pointer->shape() : Qt::ArrowCursor);
        // A queued answer goes to whatever request comes next, message or input alike, so answers
        // must be queued in the order the requests will appear.
        if (!m_queue.isEmpty())
            return m_queue.takeFirst();
        if (req.isInput)
            return MsgAnswer{MsgResult::Cancel, {}};
        switch (req.buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return MsgAnswer{MsgResult::Yes, {}};
        // Gets No, unlike the other two Yes/No forms.
        case MsgButtons::YesNoDefaultNo: return MsgAnswer{MsgResult::No, {}};
        case MsgButtons::RetryCancel: return MsgAnswer{MsgResult::Cancel, {}};
        default: return MsgAnswer{MsgResult::OK, {}};
        }
    });
}

ScriptedResponder::~ScriptedResponder() { platform::setResponder({}); }

void ScriptedResponder::answer(MsgResult result, const QString& text)
{
    m_queue.append(MsgAnswer{result, text});
}

QStringList ScriptedResponder::texts() const
{
    QStringList t;
    for (const auto& r : m_shown) t << r.text;
    return t;
}

bool ScriptedResponder::sawText(const QString& fragment) const
{
    for (const auto& r : m_shown)
        if (r.text.contains(fragment)) return true;
    return false;
}

} // namespace testsupport
