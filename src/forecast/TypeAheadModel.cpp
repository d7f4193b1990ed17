/*
 * Keeps the editor's text, selection and list row as plain state and works them out again on each
 * edit. Typing and deleting go through textChanged(), which sets text and caret before complete()
 * looks for an item; down() and up() skip the search and take an item's whole value. m_current is
 * -1 exactly when there are no items, otherwise a valid index.
 */
#include "forecast/TypeAheadModel.h"

namespace forecast {

void TypeAheadModel::setItems(const QStringList& items, std::function<QString(const QString&)> trim)
{
    m_items = items;
    m_trim = std::move(trim);
    m_current = m_items.isEmpty() ? -1 : 0;
}

QString TypeAheadModel::itemValue(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const QString item = m_items.at(index);
    return m_trim ? m_trim(item) : item.trimmed();
}

void TypeAheadModel::open(const QString& displayText, QChar typed, int preselected)
{
    m_open = true;
    m_current = (preselected >= 0 && preselected < m_items.size()) ? preselected
                                                                   : (m_items.isEmpty() ? -1 : 0);
    if (!typed.isNull() && typed != QLatin1Char('\r') && typed != QLatin1Char('^')) {
        m_text = QString(typed);
        m_selStart = 1;
        m_selLength = 0;
        if (onChange)
            onChange(m_text);
        complete();
        return;
    }
    m_text = displayText;
    if (onChange)
        onChange(m_text);
    // complete() chooses the row anew from the text, so the preselected row stays only when the
    // display text is empty.
    complete();
    m_selStart = 0;
    m_selLength = displayText.size();
}

void TypeAheadModel::textChanged(const QString& text, int caret)
{
    m_text = text;
    m_selStart = caret;
    m_selLength = 0;
    if (onChange)
        onChange(m_text);
    complete();
}

void TypeAheadModel::type(QChar c)
{
    QString t = m_text;
    t.replace(m_selStart, m_selLength, QString(c));
    textChanged(t, m_selStart + 1);
}

void TypeAheadModel::backspace()
{
    if (m_selLength > 0) {
        // Without this the deletion would be undone at once: "Fo" completed to "Food" would lose
        // "od" and complete to "Food" again. The flag is used up within this call.
        m_suspendCompletion = true;
        QString t = m_text;
        t.remove(m_selStart, m_selLength);
        textChanged(t, m_selStart);
    } else if (m_selStart > 0) {
        QString t = m_text;
        // This deletion does complete again: with "Food" in the list and no selection, Backspace
        // leaves "Foo", which becomes "Food" with the "d" selected.
        t.remove(m_selStart - 1, 1);
        textChanged(t, m_selStart - 1);
    }
}

void TypeAheadModel::deleteForward()
{
    if (m_selLength > 0) {
        m_suspendCompletion = true;
        QString t = m_text;
        t.remove(m_selStart, m_selLength);
        textChanged(t, m_selStart);
    } else if (m_selStart < m_text.size()) {
        QString t = m_text;
        t.remove(m_selStart, 1);
        textChanged(t, m_selStart);
    }
}

void TypeAheadModel::down()
{
    if (m_current < 0 || m_current + 1 >= m_items.size())
        return;
    ++m_current;
    m_text = itemValue(m_current);
    m_selStart = 0;
    m_selLength = m_text.size();
}

void TypeAheadModel::up()
{
    if (m_current <= 0)
        return;
    --m_current;
    m_text = itemValue(m_current);
    m_selStart = 0;
    m_selLength = m_text.size();
}

void TypeAheadModel::complete()
{
    Search s;
    s.searched = s.before = s.after = m_text;
    auto report = [this, &s](Search::Outcome outcome) {
        s.outcome = outcome;
        if (onSearch)
            onSearch(s);
    };
    if (m_suspendCompletion) {
        m_suspendCompletion = false;
        report(Search::Outcome::Suspended);
        return;
    }
    const QString searched = m_text;
    if (searched.isEmpty()) {
        report(Search::Outcome::Empty);
        return;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).startsWith(searched)) {
            m_current = i;
            const QString value = itemValue(i);
            // a value shorter than the typed text (blanks before the category) keeps the text
            if (value.startsWith(searched)) {
                m_text = value;
                m_selStart = searched.size();
                m_selLength = value.size() - searched.size();
            }
            s.item = m_items.at(i);
            s.after = m_text;
            report(Search::Outcome::Found);
            return;
        }
    }
    m_current = m_items.isEmpty() ? -1 : 0;
    m_selStart = m_text.size();
    m_selLength = 0;
    report(Search::Outcome::NotFound);
}

// Compares exactly, so "Food " differs from a bound "Food" and goes to the lookup. An accepted
// text is stored with its blanks.
TypeAheadModel::Leave TypeAheadModel::leave(const QString& displayText, QString& bound,
                                            const std::function<bool(const QString&)>& lookupAllowed)
{
    if (displayText == bound || displayText.trimmed().isEmpty())
        return Leave::Unchanged;
    if (!lookupAllowed(displayText))
        return Leave::Refused;
    bound = displayText;
    return Leave::Accepted;
}

} // namespace forecast
