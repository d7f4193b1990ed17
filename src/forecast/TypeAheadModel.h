#pragma once
// The rules of a type-ahead classification field, without a widget: the allowed items, the
// editor's text with its selection, the item the list shows selected, completion of typed text
// to the first item that begins with it, the deletion that suspends one completion, browsing
// with Up and Down, and the check made when the field is left. The widget mirrors this state.
#include <QString>
#include <QStringList>

#include <functional>

namespace forecast {

class TypeAheadModel {
public:
    // What one completion did: the search was suspended (by a deletion), had no text, found an
    // item (the editor's text went from `before` to `after`) or found nothing.
    struct Search {
        enum class Outcome { Suspended, Empty, Found, NotFound };
        Outcome outcome = Outcome::Empty;
        QString searched;
        QString item;
        QString before;
        QString after;
    };
    // Told of each change of the editor's text that is completed (typed, pasted, deleted, or the
    // seed of an opening), before the completion; and of each completion's result. May be empty.
    std::function<void(const QString& text)> onChange;
    std::function<void(const Search&)> onSearch;

    // Items as the list shows them; `trim` gives the value an item stands for (the type name
    // without its category, or the colour or step name).
    void setItems(const QStringList& items, std::function<QString(const QString&)> trim);
    const QStringList& items() const { return m_items; }

    // Opens the editor. A printable character seeds it with that character; otherwise (Enter or
    // "^") with the display text, all of it selected. Either way the completion runs at once.
    // `preselected` is the item to select first; out of range selects the first.
    void open(const QString& displayText, QChar typed, int preselected);
    bool isOpen() const { return m_open; }
    void close() { m_open = false; }

    // What the user does in the editor.
    void type(QChar c);       // replaces the selection, then completes
    void backspace();         // a selected tail suspends the completion of this change
    void deleteForward();
    void down();
    void up();

    const QString& text() const { return m_text; }
    int selectionStart() const { return m_selStart; }
    int selectionLength() const { return m_selLength; }
    int currentItem() const { return m_current; }
    // The editor's text as the display field takes it.
    QString committedText() const { return m_text; }
    // The value of an item, for a click on it.
    QString itemValue(int index) const;

    // The editor's text changed to `text` with the caret at `caret` (typed, pasted, deleted).
    void textChanged(const QString& text, int caret);

    // Leaving the display field. `lookupAllowed` says whether a value is one of the allowed
    // values. Unchanged and blank texts are neither checked nor stored; a refused text leaves
    // the bound value as it was.
    enum class Leave { Unchanged, Accepted, Refused };
    Leave leave(const QString& displayText, QString& bound,
                const std::function<bool(const QString&)>& lookupAllowed);

private:
    void complete();

    QStringList m_items;
    std::function<QString(const QString&)> m_trim;
    QString m_text;
    int m_selStart = 0;
    int m_selLength = 0;
    int m_current = -1;
    bool m_open = false;
    bool m_suspendCompletion = false;
};

} // namespace forecast
