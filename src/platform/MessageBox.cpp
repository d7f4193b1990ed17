/*
 * Settles a message box or input prompt from the first source that can answer: an installed
 * responder, then the queue of prepared answers, then a default answer when a message log is
 * named, and last a real Qt dialog, which blocks until it is closed. Responder and queue are
 * function-local statics, so they last from one prompt to the next. A prompt answered from the
 * queue or by default is noted in the log, where one is named, before its answer is returned; one
 * that the responder answers is not.
 */
#include "platform/MessageBox.h"

#include "platform/BusyCursor.h"
#include "platform/HebrewDialogs.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include <optional>

#include <unistd.h>

namespace platform {

namespace {
Responder& responderSlot()
{
    static Responder r;
    return r;
}

// Maps the choice to the buttons alone: both yes/no kinds give the same pair here, and msgBox sets
// the default button of YesNoDefaultNo itself. With no default case, a compiler that warns of
// unhandled enumerators points here when MsgButtons grows.
QMessageBox::StandardButtons toButtons(MsgButtons b)
{
    switch (b) {
    case MsgButtons::OK: return QMessageBox::Ok;
    case MsgButtons::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toIcon(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The parameter shown matters only when b is none of the listed buttons: 0 with YesNo gives No,
// and 0 with RetryCancel gives Cancel.
MsgResult fromButton(int b, MsgButtons shown)
{
    switch (b) {
    case QMessageBox::Ok: return MsgResult::OK;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default:
        // The close box: Cancel where there is one, else the only button.
        return shown == MsgButtons::OK ? MsgResult::OK
             : shown == MsgButtons::YesNo || shown == MsgButtons::YesNoDefaultNo ? MsgResult::No
                                                                                 : MsgResult::Cancel;
    }
}
// DUNMAR_MESSAGE_LOG names a file: instead of showing a dialog, the program appends
// "<pid>\t<title>\t<text>" (line breaks as \n) and takes the default answer. Lets a test that
// runs the program as a separate process see its messages.
QString messageLogPath()
{
    return qEnvironmentVariable("DUNMAR_MESSAGE_LOG");
}

QList<MsgAnswer>& queuedAnswers()
{
    static QList<MsgAnswer> q;
    return q;
}

// Opens and closes the file for each message, so a line is in the file once this returns. A file
// that cannot be opened loses the line silently, and the prompt is still answered.
void appendLine(const QString& path, const QString& title, const QString& text)
{
    QFile f(path);
    if (f.open(QIODevice::Append | QIODevice::Text)) {
        QString t = text;
        // Keeps one message to one line of the log, so a reader can split on line breaks; tabs
        // within a text stay as they are.
        t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        // Title and text go in through one arg call, which replaces both places in a single pass:
        // a title holding "%3" is written as it stands instead of being filled with the text.
        f.write(QStringLiteral("%1\t%2\t%3\n").arg(::getpid()).arg(title, t).toUtf8());
    }
}

// The answer depends on the buttons alone: YesNo gives Yes, YesNoDefaultNo gives No, and OK and
// OKCancel fall to the default case and give OK.
MsgResult logMessage(const QString& path, const QString& title, const QString& text,
                     MsgButtons buttons)
{
    appendLine(path, title, text);
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::YesNoDefaultNo: return MsgResult::No;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    default: return MsgResult::OK;
    }
}
} // namespace

void setResponder(Responder responder) { responderSlot() = std::move(responder); }
bool hasResponder() { return static_cast<bool>(responderSlot()); }

void queueAnswer(const MsgAnswer& answer) { queuedAnswers().append(answer); }

void appendToMessageLog(const QString& title, const QString& text)
{
    if (const QString log = messageLogPath(); !log.isEmpty())
        appendLine(log, title, text);
}

namespace {
// A queued answer for this request, noted in the message log; nothing when none is queued.
std::optional<MsgAnswer> takeQueuedAnswer(const QString& title, const QString& text)
{
    if (queuedAnswers().isEmpty())
        return std::nullopt;
    // Noted before the answer is taken. Callers return at once with a queued answer and so never
    // reach logMessage, which keeps it to one line for each prompt.
    appendToMessageLog(title, text);
    return queuedAnswers().takeFirst();
}
} // namespace

// Asks no responder: a caller that wants one consulted does so itself, before this call.
std::optional<MsgAnswer> scriptedAnswer(const MsgRequest& request)
{
    if (auto queued = takeQueuedAnswer(request.title, request.text))
        return queued;
    if (const QString log = messageLogPath(); !log.isEmpty())
        return MsgAnswer{logMessage(log, request.title, request.text, request.buttons), QString()};
    return std::nullopt;
}

MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                 bool rightToLeft, QWidget* parent)
{
    MsgRequest req{title, text, buttons, icon, rightToLeft, false, {}};
    const PromptCursor pointer;   // also while busy work asks
    // The responder comes first, so answers in the queue stay there untouched while one is
    // installed.
    if (auto& r = responderSlot())
        return r(req).result;
    if (const auto queued = takeQueuedAnswer(title, text))
        return queued->result;
    if (const QString log = messageLogPath(); !log.isEmpty())
        return logMessage(log, title, text, buttons);
    QMessageBox box(toIcon(icon), title, text, toButtons(buttons), parent);
    box.setLayoutDirection(Qt::RightToLeft);
    // Texts carry file data (kinds, paths, database errors): never read them as markup.
    box.setTextFormat(Qt::PlainText);
    giveButtonsRoom(box);
    if (buttons == MsgButtons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    return fromButton(box.exec(), buttons);
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                 bool* cancelled, QWidget* parent)
{
    MsgRequest req{title, prompt, MsgButtons::OKCancel, MsgIcon::None, true, true, defaultText};
    const PromptCursor pointer;
    if (auto& r = responderSlot()) {
        MsgAnswer a = r(req);
        // Only Cancel counts as cancelled; any other result hands back the responder's text, even
        // a null one, without falling back to defaultText as a queued answer does.
        if (cancelled) *cancelled = a.result == MsgResult::Cancel;
        return a.result == MsgResult::Cancel ? QString() : a.text;
    }
    if (const auto queued = takeQueuedAnswer(title, prompt)) {
        if (cancelled) *cancelled = queued->result == MsgResult::Cancel;
        if (queued->result == MsgResult::Cancel)
            return QString();
        // No text queued: the text offered, as a press of OK leaves it.
        return queued->text.isNull() ? defaultText : queued->text;
    }
    if (const QString log = messageLogPath(); !log.isEmpty()) {
        // The result is dropped because OKCancel always logs as OK, which here means the offered
        // text is accepted.
        logMessage(log, title, prompt, MsgButtons::OKCancel);
        if (cancelled) *cancelled = false;
        return defaultText;
    }
    QInputDialog dlg(parent);
    dlg.setLayoutDirection(Qt::RightToLeft);
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    // QInputDialog gives no access to its label, so it is looked up among the children, after
    // setLabelText has made sure there is one. Plain text keeps a prompt such as "<b>" from being
    // read as markup.
    if (auto* label = dlg.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    dlg.setTextValue(defaultText);
    giveButtonsRoomWhenShown(dlg);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (cancelled) *cancelled = !ok;
    return ok ? dlg.textValue() : QString();
}

} // namespace platform
