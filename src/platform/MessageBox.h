#pragma once
// Every message box, question and input prompt of the program goes through here.
// The product shows a QMessageBox / QInputDialog; tests install a responder that answers by
// script and records what was shown.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

// YesNoDefaultNo: Yes and No, with No where Enter, the close box and an unanswered test run go.
enum class MsgButtons { OK, OKCancel, YesNo, YesNoDefaultNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Exclamation, Question, Critical, Information };
enum class MsgResult { OK, Cancel, Yes, No, Retry, Abort, Ignore };

struct MsgRequest {
    QString title;
    QString text;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    bool rightToLeft = false;   // right alignment and right-to-left reading
    bool isInput = false;       // an input prompt rather than a message box
    QString defaultText;        // input prompts: the text offered
};

struct MsgAnswer {
    MsgResult result = MsgResult::OK;
    QString text;               // input prompts: the typed text
};

using Responder = std::function<MsgAnswer(const MsgRequest&)>;

// The title of the boxes that say an error.
inline const QString errorTitle = QStringLiteral("שגיאה");

// Shows a message box; returns the button pressed.
MsgResult msgBox(const QString& text, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::Exclamation, const QString& title = QStringLiteral("דונמר"),
                 bool rightToLeft = false, QWidget* parent = nullptr);

// Asks for a line of text; *cancelled (when given) tells a cancel from an empty answer.
QString inputBox(const QString& prompt, const QString& title, const QString& defaultText = {},
                 bool* cancelled = nullptr, QWidget* parent = nullptr);

// Installs a responder (tests); an empty one restores the real dialogs.
void setResponder(Responder responder);
bool hasResponder();

// For tests only (the test script of a separate process): answers the next message box or input
// prompt that no responder answers, without showing it. Answers are used in the order queued; a
// prompt answered without a text (a null text) keeps the text it offered.
void queueAnswer(const MsgAnswer& answer);
// For tests only: appends "<pid>\t<title>\t<text>" to the file named by DUNMAR_MESSAGE_LOG;
// nothing without the variable.
void appendToMessageLog(const QString& title, const QString& text);

// For tests only, for a prompt that is a window of its own: the queued answer (see queueAnswer),
// or with DUNMAR_MESSAGE_LOG the default one (OK, with a null text), either noted in the message
// log as a prompt is; nothing when the window must be shown.
std::optional<MsgAnswer> scriptedAnswer(const MsgRequest& request);

} // namespace platform
