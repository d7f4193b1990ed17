/*
 * Turns a word received from another process into the matching action of the main window. A text
 * from the mailbox goes through onText into txtMessage, and txtMessage_Change compares it with the
 * known words and calls one handler. Most handlers run a procedure that other code stores in the
 * channel, or say that the command is not yet available. Before any word runs, somethingPending is
 * asked; only a close is remembered then, and a polling timer carries it out later. The rectangle
 * command is parsed here and stored in the window in twips.
 */
#include "startup/CommandChannel.h"

#include "shell/NotYetAvailable.h"

#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "startup/Shutdown.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>

#include <cmath>

namespace startup {

using model::TracedProc;

namespace {

// The key code that msfgMain_KeyUp expects for Delete; it is not the value of Qt::Key_Delete.
constexpr int kDeleteKey = 46;

// Calling an empty std::function would throw, so a word whose procedure has not been set ends in a
// message naming the button's caption instead.
void runOrSay(const std::function<void()>& proc, const QString& command)
{
    if (proc)
        proc();
    else
        shell::notYetAvailable(command);
}

} // namespace

std::optional<WorkRectangle> parseLTRB(const QString& rect)
{
    // split keeps empty parts, so a doubled, leading or trailing blank gives more than four parts
    // and is refused.
    const QStringList parts = rect.split(QLatin1Char(' '));
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        const QString& p = parts[i];
        // Digits with an optional leading minus only: no blanks, signs or separators besides.
        bool digits = !p.isEmpty();
        // toInt alone would also take "+5", so the characters are checked first. "-12" passes,
        // while a lone "-" fails the size test.
        for (int k = 0; k < p.size() && digits; ++k)
            digits = p[k].isDigit() || (k == 0 && p[k] == QLatin1Char('-') && p.size() > 1);
        // Stays false when toInt is not called, so a malformed number and one too large for an int
        // are both refused by the test below.
        bool ok = false;
        v[i] = digits ? p.toInt(&ok) : 0;
        // Kept well inside the range of a twips value.
        if (!ok || std::abs(v[i]) > 1000000)
            return std::nullopt;
    }
    return WorkRectangle{v[0], v[1], v[2], v[3]};
}

CommandChannel::CommandChannel(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("commandChannel"));
    m_closeWaits.setInterval(100);
    connect(&m_closeWaits, &QTimer::timeout, this, [this] {
        if (somethingPending())
            return;
        // Stopped before the close runs, so that the waiting close is carried out once even if
        // closing runs an event loop in which the timer could fire again.
        m_closeWaits.stop();
        TracedProc p(QStringLiteral("txtMessage_Change"), true);
        p.log(QStringLiteral("nothing pending any more; the close that waited runs"));
        Shutdown::install(w).cmdClose_Click();
    });
}

bool CommandChannel::somethingPending() const
{
    return w.grid.openDBisBusy || w.timerCoordinationMessageChecker->isActive();
}

CommandChannel* CommandChannel::of(frmMain& window)
{
    // Finds the channel by the object name its constructor sets, so the two strings must stay
    // equal. Gives nullptr before install has run.
    return window.findChild<CommandChannel*>(QStringLiteral("commandChannel"),
                                             Qt::FindDirectChildrenOnly);
}

// A repeated call returns the existing channel, so the procedures already stored in it are kept
// and no second mailbox is opened.
CommandChannel& CommandChannel::install(frmMain& window)
{
    if (CommandChannel* existing = of(window))
        return *existing;
    // The window becomes the parent and owns the channel. Without a mailbox the channel still
    // works for callers inside the program; only handleText stays empty.
    auto* c = new CommandChannel(window);
    c->m_mailbox = platform::Mailbox::create(c);
    if (c->m_mailbox) {
        c->m_mailbox->setObjectName(QStringLiteral("txtMessageMailbox"));
        // Direct: the sender is answered once the command has run.
        connect(c->m_mailbox, &platform::Mailbox::textReceived, c,
                [c](const QString& text) { c->onText(text); }, Qt::DirectConnection);
    } else {
        model::writeLog(QStringLiteral("CommandChannel"),
                          QStringLiteral("could not open the mailbox of txtMessage"));
    }
    window.setLTRBProc = [c](const QString& rect) { c->setLTRB(rect); };
    frmMain* w = &window;
    c->cmdRefresh_ClickProc = [w] { w->cmdRefresh_Click(); };
    return *c;
}

QString CommandChannel::handleText() const
{
    return m_mailbox ? m_mailbox->handleText() : QString();
}

void CommandChannel::onText(const QString& text)
{
    // Every word that arrives is a command, also the same word twice in a row.
    {
        const QSignalBlocker block(w.txtMessage);
        // setText emits textChanged only when the text differs, so the dispatch is called directly
        // below. The signal is blocked so that a slot connected to it cannot run the same word a
        // second time.
        w.txtMessage->setText(text);
    }
    txtMessage_Change();
}

void CommandChannel::txtMessage_Change()
{
    TracedProc p(QStringLiteral("txtMessage_Change"), true);
    const QString text = w.txtMessage->text();
    p.log(QStringLiteral("s: -->") + text + QStringLiteral("<--"));
    // While a file is loading or a second copy is working on it, a word would load it again
    // (and start another copy) or end the run under the copy's feet. A close is kept and carried
    // out once nothing is pending: the sender asked for the run's end, which it waits for.
    if (somethingPending()) {
        if (text == QLatin1String("close")) {
            p.log(QStringLiteral("a load or a second copy is pending; close waits for its end"));
            // A further close while one is waiting only restarts the timer, so several requests
            // end in one close.
            m_closeWaits.start();
            return;
        }
        p.log(QStringLiteral("a load or a second copy is pending; ignored"));
        return;
    }

    if (text == QLatin1String("coordinate")) {
        cmdCoordinate_Click();
    } else if (text == QLatin1String("add")) {
        cmdAdd_Click();
    } else if (text == QLatin1String("gotoautomatic")) {
        cmdGoToAutomaticCoordination_Click();
    } else if (text == QLatin1String("setipus") || text == QLatin1String("gotoipus")) {
        cmdIpus_Click();
    } else if (text == QLatin1String("refresh") || text == QLatin1String("closed")) {
        cmdRefresh_Click();
    } else if (text == QLatin1String("close")) {
        Shutdown::install(w).cmdClose_Click();
    } else if (text == QLatin1String("bankcoord")) {
        // This procedure is kept in the window and not in the channel, so its presence is tested
        // here instead of through runOrSay.
        if (w.cmdBankCoordination_ClickProc)
            w.cmdBankCoordination_Click();
        else
            shell::notYetAvailable(w.cmdBankCoordination->text());
    } else if (text == QLatin1String("delete")) {
        msfgMain_KeyUp(kDeleteKey, 0);
    } else if (text.startsWith(QLatin1String("ltrb ")) && parseLTRB(text.mid(5))) {
        setLTRB(text.mid(5));
    } else {
        p.log(QStringLiteral("not a command; ignored"));
    }
}

void CommandChannel::setLTRB(const QString& rect)
{
    TracedProc p(QStringLiteral("setLTRB"));
    p.log(QStringLiteral("s: -->") + rect + QStringLiteral("<--"));
    // Parsed again because the window's setLTRBProc also leads here, without the check made by the
    // dispatch.
    const std::optional<WorkRectangle> r = parseLTRB(rect);
    if (!r) {
        p.log(QStringLiteral("not four numbers; ignored"));
        return;
    }
    // With 15 twips per pixel, a left edge of 100 is stored as 1500, and the parser's limit of
    // 1000000 gives 15000000, which fits an int. All four edges are set before the layout runs, so
    // it does not mix old and new ones.
    w.allowedLeft = r->left * platform::twipsPerPixel;
    w.allowedTop = r->top * platform::twipsPerPixel;
    w.allowedRight = r->right * platform::twipsPerPixel;
    w.allowedBottom = r->bottom * platform::twipsPerPixel;
    w.callForm_Resize();
}

void CommandChannel::cmdCoordinate_Click()
{
    runOrSay(cmdCoordinate_ClickProc, w.cmdCoordinate->text());
}

void CommandChannel::cmdAdd_Click()
{
    runOrSay(cmdAdd_ClickProc, w.cmdAdd->text());
}

void CommandChannel::cmdGoToAutomaticCoordination_Click()
{
    runOrSay(cmdGoToAutomaticCoordination_ClickProc, w.cmdGoToAutomaticCoordination->text());
}

void CommandChannel::cmdIpus_Click()
{
    runOrSay(cmdIpus_ClickProc, w.cmdIpus->text());
}

void CommandChannel::cmdRefresh_Click()
{
    runOrSay(cmdRefresh_ClickProc, w.cmdRefresh->text());
}

// The word "delete" comes here with shift 0. Without a procedure, the message borrows the caption
// of cmdDel.
void CommandChannel::msfgMain_KeyUp(int keyCode, int shift)
{
    if (msfgMain_KeyUpProc)
        msfgMain_KeyUpProc(keyCode, shift);
    else
        shell::notYetAvailable(w.cmdDel->text());
}

} // namespace startup
