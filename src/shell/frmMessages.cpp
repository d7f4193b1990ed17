/*
 * Gives each request a random token and lets the matching answer set the window caption once.
 * newRequest stores the token and resets the caption; the acceptor hung on the mailbox compares an
 * arriving text with that token and clears it on a match. The textReceived handler then cuts the
 * text down to its bare word, which becomes the caption and goes out with captionReceived.
 */
#include "shell/frmMessages.h"

#include "model/Trace.h"
#include "platform/Mailbox.h"

#include <QRandomGenerator>

namespace {
const QString kIdle = QStringLiteral("dunmar messages");
const QStringList kAnswerWords{QStringLiteral("dunmar OK"), QStringLiteral("dunmar CLOSED")};
} // namespace

frmMessages::frmMessages(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmMessages"));
    setWindowTitle(kIdle);
    setAttribute(Qt::WA_DontShowOnScreen);
    m_mailbox = platform::Mailbox::create(this);
    if (m_mailbox) {
        m_mailbox->setAcceptor([this](const QString& text) { return accept(text); });
        connect(m_mailbox, &platform::Mailbox::textReceived, this,
                [this](const QString& text) {
                    // Only an answer is taken (accept): it sets its bare word, as every reader
                    // expects it.
                    for (const QString& word : kAnswerWords) {
                        if (text.startsWith(word + QLatin1Char(' '))) {
                            setWindowTitle(word);
                            emit captionReceived(word);
                            break;
                        }
                    }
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

QString frmMessages::newRequest()
{
    // Padded with zeros to sixteen digits, so a value of 255 gives 00000000000000FF. The answer is
    // compared case-sensitively, so it must repeat the upper-case form.
    m_token = QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16,
                                       QLatin1Char('0')).toUpper();
    setWindowTitle(kIdle);
    model::writeLog(QStringLiteral("frmMessages"), QStringLiteral("request ") + m_token);
    return m_token;
}

QString frmMessages::answerText(const QString& word, const QString& token)
{
    return token.isEmpty() ? word : word + QLatin1Char(' ') + token;
}

bool frmMessages::accept(const QString& text)
{
    for (const QString& word : kAnswerWords) {
        // The blank after the word matters: "dunmar OKAY" matches neither test and ends in the
        // last log entry as no answer.
        if (text != word && !text.startsWith(word + QLatin1Char(' ')))
            continue;
        // With an empty token answerText returns the bare word, so without the isEmpty test a
        // plain "dunmar OK" would pass while no request waits. Clearing the token is what turns a
        // repeated answer away.
        if (!m_token.isEmpty() && text == answerText(word, m_token)) {
            m_token.clear();
            return true;
        }
        model::writeLog(QStringLiteral("frmMessages"),
                          QStringLiteral("an answer that belongs to no waiting request was ignored: -->")
                              + text + QStringLiteral("<--"));
        return false;
    }
    model::writeLog(QStringLiteral("frmMessages"),
                      QStringLiteral("a text that is no answer was ignored: -->") + text
                          + QStringLiteral("<--"));
    return false;
}
