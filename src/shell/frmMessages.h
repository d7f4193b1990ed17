#pragma once
// The hidden mailbox window. Other processes address it by the handle of its mailbox and set its
// caption; the first copy's answer timer polls the caption. Never shown.
#include <QWidget>

namespace platform {
class Mailbox;
}

class frmMessages : public QWidget {
    Q_OBJECT
public:
    explicit frmMessages(QWidget* parent = nullptr);
    ~frmMessages() override;

    // The mailbox's handle (what goes on a second copy's command line); 0 when the mailbox
    // could not be opened.
    quint32 hwnd() const;
    QString hwndText() const;           // eight upper-case hexadecimal digits
    platform::Mailbox* mailbox() const { return m_mailbox; }

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& text) { setWindowTitle(text); }

    // Starts a request to an agent or a second copy: the caption goes back to "dunmar messages"
    // and the request gets a fresh token (sixteen hexadecimal digits), which the answer must
    // carry after its word: "dunmar OK <token>" or "dunmar CLOSED <token>". Only that answer, and
    // only once, sets the caption (to the bare word), which keeps it until the next request;
    // every other text that arrives (an answer word with no token, another request's token or a
    // repeated answer, and any text that is no answer: another program writing here) is traced
    // and refused, and never takes the answer's place. A new request ends the previous one.
    QString newRequest();
    // The word with the token of its request, as an answer is sent ("dunmar OK 0123…").
    static QString answerText(const QString& word, const QString& token);

signals:
    // The caption was set by another process.
    void captionReceived(const QString& text);

private:
    // Whether a text that arrived is taken (see newRequest).
    bool accept(const QString& text);

    platform::Mailbox* m_mailbox = nullptr;
    QString m_token;   // of the request waiting for its answer; empty when none waits
};
