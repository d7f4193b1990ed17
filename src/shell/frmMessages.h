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

    // Closes the mailbox (removes its socket) ahead of the end of the process.
    void closeMailbox();

signals:
    // The caption was set by another process.
    void captionReceived(const QString& text);

private:
    platform::Mailbox* m_mailbox = nullptr;
};
