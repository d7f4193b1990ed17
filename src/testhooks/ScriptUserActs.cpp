// The script's acts of a user: click, menu, focus, type and key, close (a window's close button),
// open (the file dialog), answer (the next message box) and word (a command word).
#include "testhooks/TestScript.h"

#include "platform/MessageBox.h"
#include "shell/frmMain.h"
#include "startup/CommandChannel.h"
#include "testhooks/ScriptWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <optional>

namespace testhooks {

namespace {

std::optional<platform::MsgResult> answerNamed(const QString& word)
{
    using platform::MsgResult;
    static const QList<QPair<QString, MsgResult>> words{
        {QStringLiteral("yes"), MsgResult::Yes},       {QStringLiteral("no"), MsgResult::No},
        {QStringLiteral("ok"), MsgResult::OK},         {QStringLiteral("cancel"), MsgResult::Cancel},
        {QStringLiteral("retry"), MsgResult::Retry},   {QStringLiteral("abort"), MsgResult::Abort},
        {QStringLiteral("ignore"), MsgResult::Ignore}};
    for (const auto& [name, result] : words)
        if (name == word)
            return result;
    return std::nullopt;
}

// The text a key sends, for the keys whose text the program reads.
QString keyText(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    default: return {};
    }
}

} // namespace

TestScript::Step TestScript::clickWidget(const Action& a)
{
    Step otherwise = Step::Wait;
    QWidget* target = widgetNamed(a.arg, script::Use::Act, otherwise);
    auto* b = qobject_cast<QAbstractButton*>(target);
    // A drawn button of a task pane: a widget that raises Click() when pressed and released.
    const bool drawnButton = !b && target && target->metaObject()->indexOfSignal("Click()") >= 0;
    if (!b && !drawnButton)
        return otherwise;
    if (w.isAncestorOf(target) && w.grid.openDBisBusy)
        return waitFor(QStringLiteral("the load of the file to end (openDBisBusy)"));
    post([target = QPointer<QWidget>(target), b] {
        if (!target)
            return;
        if (b) {
            b->click();
            return;
        }
        const QPointF at = QRectF(target->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        if (target)
            QCoreApplication::sendEvent(target, &release);
    });
    return Step::Done;
}

TestScript::Step TestScript::chooseMenuItem(const Action& a)
{
    const script::Found found = script::findMenuItem(a.arg);
    if (!found.clash.isEmpty())
        return refuse(found.clash);
    QAction* item = found.as<QAction>();
    // The main window's commands act on the loaded file, as a user can only reach them then, and
    // once the start-up has ended: its last step activates the main window and gives the grid
    // the focus, which would take them from a dialog the command opened.
    if (!item)
        return waitFor(QStringLiteral("a menu item \"%1\" that can be chosen").arg(a.arg));
    if (w.grid.openDBisBusy || (item->parent() == &w && !ready()))
        return waitForReady();
    post([item = QPointer<QAction>(item)] {
        if (item)
            item->trigger();
    });
    return Step::Done;
}

TestScript::Step TestScript::giveFocus(const Action& a)
{
    Step otherwise = Step::Wait;
    QWidget* target = widgetNamed(a.arg, script::Use::Act, otherwise);
    if (otherwise == Step::Refused)
        return otherwise;
    // A web view takes the focus in its page (its focus proxy), once it has one.
    const QWidget* taker = target && target->focusProxy() ? target->focusProxy() : target;
    if (!taker || taker->focusPolicy() == Qt::NoFocus)
        return waitFor(QStringLiteral("a widget named \"%1\" that takes the focus").arg(a.arg));
    post([target = QPointer<QWidget>(target)] {
        if (!target)
            return;
        target->window()->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
    });
    return Step::Done;
}

TestScript::Step TestScript::pressKeys(const Action& a)
{
    QList<QPair<QKeyCombination, QString>> keys;
    if (a.verb == QLatin1String("type")) {
        for (const QChar ch : a.arg) {
            // Printable Latin-1 characters have key codes of their own (upper case for
            // letters).
            const int code = ch.unicode() > 0x20 && ch.unicode() < 0x7f
                                 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
            keys.append({QKeyCombination(Qt::Key(code)), QString(ch)});
        }
    } else {
        const QKeySequence seq = QKeySequence::fromString(a.arg);
        if (seq.isEmpty())
            return Step::Refused;
        keys.append({seq[0], keyText(seq[0].key())});
    }
    // Into the main window only once it is loaded and started; Esc also while it loads
    // (the way out then).
    QWidget* target = script::keyTarget(w);
    const bool wayOut = a.verb == QLatin1String("key") && keys.first().first == QKeyCombination(Qt::Key_Escape)
                        && w.grid.openDBisBusy;
    if (!target)
        return waitFor(QStringLiteral("a widget to take the keys"));
    if (target->window() == &w && !ready() && !wayOut)
        return waitForReady();
    post([this, keys] {
        for (const auto& [key, text] : keys)
            if (QWidget* target = script::keyTarget(w))
                script::press(target, key, text);
    });
    return Step::Done;
}

TestScript::Step TestScript::closeWindow(const Action& a)
{
    // As the window manager closes it (its title bar's button, Alt+F4): a close request to the
    // window's own platform window, which the program may refuse; a window that a modal dialog
    // blocks takes none.
    QWidget* window = script::findWindow(a.arg);
    if (!window || !script::reachableWindows().contains(window) || !window->windowHandle())
        return waitFor(QStringLiteral("a window \"%1\" that can be closed").arg(a.arg));
    post([window = QPointer<QWidget>(window)] {
        if (window && window->windowHandle())
            window->windowHandle()->close();
    });
    return Step::Done;
}

TestScript::Step TestScript::acceptFileDialog(const Action& a)
{
    // Done once the dialog has closed: a dialog still setting itself up may drop the choice.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QFileDialog*>(top);
        if (!d || !d->isVisible())
            continue;
        m_dialogSeen = true;
        // The typed name, as a user types it: a selection made while the dialog still reads
        // its folder can be lost.
        d->selectFile(a.arg);
        if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(a.arg);
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        return waitFor(QStringLiteral("the file dialog to close on its choice"));
    }
    return m_dialogSeen ? Step::Done : waitFor(QStringLiteral("a file dialog to show"));
}

TestScript::Step TestScript::answerNextMessage(const Action& a)
{
    const std::optional<platform::MsgResult> result = answerNamed(a.first);
    if (!result)
        return Step::Refused;
    platform::queueAnswer({*result, a.rest.isEmpty() ? QString() : a.rest});
    return Step::Done;
}

TestScript::Step TestScript::writeCommandWord(const Action& a)
{
    startup::CommandChannel* channel = startup::CommandChannel::of(w);
    if (!channel || a.arg.isEmpty())
        return waitFor(QStringLiteral("the command channel of the main window"));
    post([channel = QPointer<startup::CommandChannel>(channel), arg = a.arg] {
        if (channel)
            channel->onText(arg);
    });
    return Step::Done;
}

} // namespace testhooks
