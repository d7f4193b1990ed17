#include "shell/frmMessages.h"

#include "platform/Mailbox.h"

frmMessages::frmMessages(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmMessages"));
    setWindowTitle(QStringLiteral("dunmar messages"));
    setAttribute(Qt::WA_DontShowOnScreen);
    m_mailbox = platform::Mailbox::create(this);
    if (m_mailbox) {
        connect(m_mailbox, &platform::Mailbox::textReceived, this,
                [this](const QString& text) {
                    setWindowTitle(text);
                    emit captionReceived(text);
                },
                Qt::DirectConnection);
    }
}

frmMessages::~frmMessages() = default;

quint32 frmMessages::hwnd() const
{
    return m_mailbox ? m_mailbox->handle() : 0;
}

QString frmMessages::hwndText() const
{
    return platform::Mailbox::handleToText(hwnd());
}

void frmMessages::closeMailbox()
{
    delete m_mailbox;
    m_mailbox = nullptr;
}
