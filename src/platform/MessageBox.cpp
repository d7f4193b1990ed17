#include "platform/MessageBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {

namespace {
Responder& responderSlot()
{
    static Responder r;
    return r;
}

QMessageBox::StandardButtons toButtons(MsgButtons b)
{
    switch (b) {
    case MsgButtons::OK: return QMessageBox::Ok;
    case MsgButtons::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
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
             : shown == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
    }
}
} // namespace

void setResponder(Responder responder) { responderSlot() = std::move(responder); }
bool hasResponder() { return static_cast<bool>(responderSlot()); }

MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                 bool rightToLeft, QWidget* parent)
{
    MsgRequest req{title, text, buttons, icon, rightToLeft, false, {}};
    if (auto& r = responderSlot())
        return r(req).result;
    QMessageBox box(toIcon(icon), title, text, toButtons(buttons), parent);
    box.setLayoutDirection(Qt::RightToLeft);
    return fromButton(box.exec(), buttons);
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                 bool* cancelled, QWidget* parent)
{
    MsgRequest req{title, prompt, MsgButtons::OKCancel, MsgIcon::None, true, true, defaultText};
    if (auto& r = responderSlot()) {
        MsgAnswer a = r(req);
        if (cancelled) *cancelled = a.result == MsgResult::Cancel;
        return a.result == MsgResult::Cancel ? QString() : a.text;
    }
    QInputDialog dlg(parent);
    dlg.setLayoutDirection(Qt::RightToLeft);
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(defaultText);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (cancelled) *cancelled = !ok;
    return ok ? dlg.textValue() : QString();
}

} // namespace platform
