/*
 * Turns key, mouse and focus events on two stacked line edits into calls on the model, then copies
 * the model's text, selection and row back through showModel(). open() loads the items and shows
 * editor and list; committing, cancelling or clicking an item closes them and puts a value in the
 * display. The display may differ from m_bound until check() accepts its text or setBound()
 * replaces it. The model's open flag has to change before focus moves or widgets hide, because the
 * focus handlers read it.
 */
#include "forecast/TypeAheadField.h"

#include "platform/MessageBox.h"
#include "shell/Connections.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace forecast {

namespace {
using platform::errorTitle;
} // namespace

TypeAheadField::TypeAheadField(const Names& names, QWidget* parent) : QWidget(parent), m_names(names)
{
    m_model.onChange = [this](const QString& text) { traceChange(text, false); };
    m_model.onSearch = [this](const TypeAheadModel::Search& s) { traceSearch(s); };
    setLayoutDirection(Qt::RightToLeft);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_display = new QLineEdit(this);
    m_display->setObjectName(names.display);
    // In a right-to-left widget Qt mirrors AlignRight to the left edge; AlignAbsolute keeps the
    // text at the physical right.
    m_display->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    m_button = new QToolButton(this);
    m_button->setObjectName(names.button);
    m_button->setText(QStringLiteral("▼"));
    // A click on the button leaves the focus in the open editor, so the click itself commits the
    // text and not the focus-out handler.
    m_button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_display, 1);
    row->addWidget(m_button);

    // The editor stays out of the layout. It shares its parent with the display, so open() can
    // copy the display's geometry unchanged.
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(names.editor);
    m_editor->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    m_editor->hide();

    QWidget* top = parent ? parent->window() : this;
    m_list = new QListWidget(top);
    m_list->setObjectName(names.list);
    m_list->setLayoutDirection(Qt::RightToLeft);
    // If a click on the list took the focus from the editor, the focus-out commit would take the
    // typed text and close the editor before itemClicked() ran.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->hide();

    m_timer = new QTimer(this);
    m_timer->setObjectName(names.timer);
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] { m_editor->selectAll(); });

    m_display->installEventFilter(this);
    m_editor->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_model.isOpen())
            commitEditor(true);
        else
            open();
    });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { itemClicked(m_list->row(item)); });
    // editorKey() handles printable characters and deletions itself, so this slot gets the edits
    // it lets through, such as a paste.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_settingByCode)
            return;
        m_model.textChanged(text, m_editor->cursorPosition());
        showModel();
    });
    // Delete or Backspace in the closed display raises m_reopenOnChange, and the text change that
    // follows opens the editor on what is left. The flag drops first, so one deletion opens it
    // once.
    connect(m_display, &QLineEdit::textChanged, this, [this] {
        if (m_reopenOnChange && !m_settingByCode) {
            m_reopenOnChange = false;
            open();
        }
    });
}

// Cuts the stem off the editor's name: "txtComboColor" gives "Color". "txtCombo" itself and names
// with another stem give an empty string.
QString TypeAheadField::family() const
{
    static const QString editorStem = QStringLiteral("txtCombo");
    return m_names.editor.startsWith(editorStem) ? m_names.editor.mid(editorStem.size()) : QString();
}

void TypeAheadField::trace(const QString& procName, const QString& line) const
{
    shell::Connections::DBMsgBox(procName, line, 14, QStringLiteral("Black"), QStringLiteral("White"));
}

void TypeAheadField::traceChange(const QString& text, bool byCode) const
{
    const QString proc = m_names.editor + QStringLiteral("_Change");
    const QString in = QStringLiteral("in ") + proc + QStringLiteral(", ");
    trace(proc, in + QStringLiteral("text is: -->") + text + QStringLiteral("<--"));
    if (byCode)
        trace(proc, in + QStringLiteral("frmmain.suspend_") + proc + QStringLiteral(" is TRUE"));
    else
        trace(proc, in + QStringLiteral("going to call doSearch"));
}

// A suspended search writes nothing, an empty or failed one a single line. A found one writes
// three lines and then the two of traceChange(), since the completed text counts as a change made
// by code.
void TypeAheadField::traceSearch(const TypeAheadModel::Search& search) const
{
    using Outcome = TypeAheadModel::Search::Outcome;
    const QString proc = QStringLiteral("doSearch") + family();
    const QString in = QStringLiteral("in ") + proc + QStringLiteral(", ");
    switch (search.outcome) {
    case Outcome::Suspended:
        break;
    case Outcome::Empty:
        trace(proc, in + QStringLiteral("searchStr is empty"));
        break;
    case Outcome::Found:
        trace(proc, in + QStringLiteral("searched for -->") + search.searched
                        + QStringLiteral("<-- and found ") + search.item);
        trace(proc, in + QStringLiteral("setting frmmain.suspend_") + m_names.editor
                        + QStringLiteral("_Change to TRUE"));
        trace(proc, in + QStringLiteral("changing text from -->") + search.before
                        + QStringLiteral("<-- to -->") + search.after + QStringLiteral("<--"));
        traceChange(search.after, true);
        break;
    case Outcome::NotFound:
        trace(proc, QStringLiteral("searched for ") + search.searched
                        + QStringLiteral(" and found nothing"));
        break;
    }
}

// Stores the value without check(), recordLast or a signal, so the caller answers for it being
// allowed. The guard keeps the display's textChanged slot from opening the editor.
void TypeAheadField::setBound(const QString& value)
{
    m_bound = value;
    m_settingByCode = true;
    m_display->setText(value);
    m_settingByCode = false;
}

QString TypeAheadField::displayText() const
{
    return m_display->text();
}

void TypeAheadField::open(QChar typed)
{
    // The opening's lines name "GridEdit" + the family; an instance with its own opening name
    // uses it for its procedure and its first line only.
    const QString name = QStringLiteral("GridEdit") + family();
    const QString proc = m_names.openName.isEmpty() ? name : m_names.openName;
    trace(proc, QStringLiteral("starting ") + proc);
    int preselected = 0;
    const QStringList items = itemsFor ? itemsFor(m_display->text(), &preselected) : QStringList();
    m_model.setItems(items, trimItem);
    // The list gets the model's items in the same order, so a list row is also a model index;
    // showModel() and itemClicked() depend on that.
    m_list->clear();
    m_list->addItems(items);
    trace(proc, QStringLiteral("continuing ") + name);

    const QPoint at = m_display->mapTo(m_list->parentWidget(), QPoint(0, 0));
    // Room for up to six rows, but at least 56 pixels: ten rows of 17 give 17 * 6 + 4 = 106, while
    // two rows give 38 and are raised to 56.
    const int listHeight = qMax(56, m_list->sizeHintForRow(0) * qMin(int(items.size()), 6) + 4);
    m_list->setGeometry(at.x(), at.y() + m_display->height() - 2, m_display->width(), listHeight);
    m_list->show();
    m_list->raise();
    m_editor->setGeometry(m_display->geometry());
    trace(proc, QStringLiteral("in ") + name + QStringLiteral(", Chr(keyAscii)=")
                    + (typed.isNull() ? QStringLiteral("\r") : QString(typed)));
    m_editor->show();
    m_editor->raise();
    // The model must be open before setFocus() below, so that the display's focus-out handler sees
    // an open editor and skips its leave check.
    m_model.open(m_display->text(), typed, preselected);
    showModel();
    trace(proc, QStringLiteral("in ") + name + QStringLiteral(", going to set focus to ")
                    + m_names.editor);
    m_editor->setFocus(Qt::OtherFocusReason);
    trace(proc, QStringLiteral("finished ") + name);
}

// Copies one way, from the model to the widgets. The selection comes after setText(), which clears
// it and moves the caret to the end.
void TypeAheadField::showModel()
{
    m_settingByCode = true;
    m_editor->setText(m_model.text());
    m_editor->setSelection(m_model.selectionStart(), m_model.selectionLength());
    if (m_model.selectionLength() == 0)
        m_editor->setCursorPosition(m_model.selectionStart());
    m_list->setCurrentRow(m_model.currentItem());
    m_settingByCode = false;
}

// Closes the model first: hiding the focused editor sends it a focus-out, whose handler would
// queue a commit while the model is still open.
void TypeAheadField::hideEditor()
{
    m_model.close();
    m_list->hide();
    m_editor->hide();
}

// Checks the shown text and stores an accepted one in m_bound, which leave() gets by reference.
// Unchanged or blank text passes without being recorded, and without isAllowed every text passes.
// A call made during a running check returns true at once.
bool TypeAheadField::check()
{
    if (m_checking)
        return true;
    m_checking = true;
    const auto result = m_model.leave(m_display->text(), m_bound,
                                      isAllowed ? isAllowed : [](const QString&) { return true; });
    bool ok = true;
    if (result == TypeAheadModel::Leave::Refused) {
        ok = false;
        // The box takes the focus while m_checking is still set, so this starts no second check.
        // The refused text stays in the display and m_bound keeps its old value.
        platform::msgBox(refusedMessage, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         errorTitle, false, window());
        m_display->setFocus(Qt::OtherFocusReason);
    } else if (result == TypeAheadModel::Leave::Accepted && recordLast) {
        recordLast(m_bound);
    }
    m_checking = false;
    return ok;
}

// The text goes to the display first because check() reads it there. A refusal sends no signal;
// unchanged or blank text still sends committed.
void TypeAheadField::commitEditor(bool viaEnter)
{
    if (!m_model.isOpen())
        return;
    const QString taken = m_model.committedText();
    hideEditor();
    m_settingByCode = true;
    m_display->setText(taken);
    m_settingByCode = false;
    m_display->setFocus(Qt::OtherFocusReason);
    if (check()) {
        emit committed();
        if (viaEnter)
            emit enterPressed();
    }
}

void TypeAheadField::cancelEditor()
{
    hideEditor();
    setBound(m_bound);
    m_display->setFocus(Qt::OtherFocusReason);
}

// A clicked item skips isAllowed and becomes the bound value directly. The later leave check then
// finds the text unchanged and records nothing, so recordLast is called here.
void TypeAheadField::itemClicked(int row)
{
    if (m_settingByCode || !m_model.isOpen())
        return;
    trace(m_names.list + QStringLiteral("_Click"), m_names.list + QStringLiteral("_Click"));
    const QString value = m_model.itemValue(row);
    hideEditor();
    setBound(value);
    if (recordLast)
        recordLast(value);
    m_display->setFocus(Qt::OtherFocusReason);
    emit committed();
    emit enterPressed();
}

bool TypeAheadField::commitPending()
{
    if (m_model.isOpen())
        commitEditor(false);
    const QString shown = m_display->text();
    if (shown == m_bound || shown.trimmed().isEmpty())
        return true;
    // check() also returns true when another check is running, without storing anything; the
    // comparison makes sure the text really became the bound value.
    return check() && m_display->text() == m_bound;
}

// Returns true for a key used up here. False hands it on to the line edit, which is how Ctrl+V
// still pastes.
bool TypeAheadField::editorKey(int key, const QString& text)
{
    switch (key) {
    case Qt::Key_Escape:
        cancelEditor();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitEditor(true);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        commitEditor(false);
        return true;
    case Qt::Key_Down: {
        const int before = m_model.currentItem();
        m_model.down();
        if (m_model.currentItem() != before)
            traceChange(m_model.text(), true);
        showModel();
        m_timer->start();
        return true;
    }
    case Qt::Key_Up: {
        const int before = m_model.currentItem();
        m_model.up();
        if (m_model.currentItem() != before)
            traceChange(m_model.text(), true);
        showModel();
        m_timer->start();
        return true;
    }
    case Qt::Key_Backspace:
        m_model.backspace();
        showModel();
        return true;
    case Qt::Key_Delete:
        m_model.deleteForward();
        showModel();
        return true;
    case Qt::Key_F2:
        if (lastValue) {
            const QString last = lastValue();
            // The last value goes to the display but not to m_bound, so it is still checked when
            // the display is left.
            hideEditor();
            m_settingByCode = true;
            m_display->setText(last);
            m_settingByCode = false;
            m_display->setFocus(Qt::OtherFocusReason);
        }
        return true;
    default:
        break;
    }
    if (text.size() == 1 && text.at(0).isPrint()) {
        m_model.type(text.at(0));
        showModel();
        return true;
    }
    return false;
}

bool TypeAheadField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (!k->text().isEmpty()) {
                const QString f = family();
                trace(m_names.editor + QStringLiteral("_KeyPress"),
                      QStringLiteral("**************** user ")
                          + (f.isEmpty() ? QStringLiteral("typed") : f + QStringLiteral("d"))
                          + QStringLiteral(" -->") + k->text() + QStringLiteral("<-- ****************"));
            }
            return editorKey(k->key(), k->text());
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Esc and Enter belong to the open editor, not to the dialog's buttons
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut && m_model.isOpen()) {
            // leaving the open editor for another control takes its text as Enter does
            auto* f = static_cast<QFocusEvent*>(event);
            // A popup or a switch to another window does not count as leaving. Otherwise the
            // commit is queued until the focus has settled, and dropped if the editor was closed
            // or focused again by then.
            if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason)
                QTimer::singleShot(0, this, [this] {
                    if (m_model.isOpen() && !m_editor->hasFocus())
                        commitEditor(false);
                });
        }
        return false;
    }
    if (watched == m_display) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Queued so that the selection is made after the line edit has handled the focus event
            // itself.
            QTimer::singleShot(0, m_display, [this] { m_display->selectAll(); });
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!m_model.isOpen()) {
                open();
                return true;
            }
            break;
        case QEvent::FocusOut:
            // Opening the editor and showing the refusal message also take the focus from the
            // display, and neither counts as leaving it.
            if (!m_model.isOpen() && !m_checking) {
                auto* f = static_cast<QFocusEvent*>(event);
                if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason)
                    QTimer::singleShot(0, this, [this] {
                        if (!m_model.isOpen() && !m_display->hasFocus())
                            check();
                    });
            }
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace) {
                m_reopenOnChange = true;
                return false;
            }
            // Drops a reopening left over from a deletion that changed nothing; otherwise the
            // setText() for F2 below would open the editor.
            m_reopenOnChange = false;
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                open();
                return true;
            }
            if (k->key() == Qt::Key_F2 && lastValue) {
                const QString last = lastValue();
                if (last != QStringLiteral("?"))
                    m_display->setText(last);
                return true;
            }
            const QString t = k->text();
            if (t.size() == 1 && t.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                open(t.at(0));
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace forecast
