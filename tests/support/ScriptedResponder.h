#pragma once
// Answers message boxes and input prompts from a script and records what was shown.
#include "platform/MessageBox.h"

#include <QList>
#include <QString>
#include <Qt>

namespace testsupport {

class ScriptedResponder {
public:
    // Installs itself as the responder; the destructor restores the real dialogs.
    ScriptedResponder();
    ~ScriptedResponder();
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    // Queues the answer to the next request. Unqueued requests get the default answer
    // (OK for a message, Yes for a question, Cancel for an input prompt).
    void answer(platform::MsgResult result, const QString& text = {});

    const QList<platform::MsgRequest>& shown() const { return m_shown; }
    // The pointer each was shown with: the application's override cursor, the arrow without one.
    const QList<Qt::CursorShape>& pointers() const { return m_pointers; }
    QStringList texts() const;       // the texts shown, in order
    bool sawText(const QString& fragment) const;
    void clear() { m_shown.clear(); m_pointers.clear(); m_queue.clear(); }

private:
    QList<platform::MsgRequest> m_shown;
    QList<Qt::CursorShape> m_pointers;
    QList<platform::MsgAnswer> m_queue;
};

} // namespace testsupport
