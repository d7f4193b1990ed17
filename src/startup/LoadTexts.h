#pragma once
// The texts a load of the lines keeps so that it makes as few texts as it can: the texts that
// repeat on many lines shared between them, and on a reload the texts of the lines already read.
// Only the loader uses them; they are defined here, inline, for its read of each record.
#include "model/LineRecord.h"
#include "model/RecentBytes.h"
#include "platform/Connection.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstddef>
#include <vector>

namespace startup::detail {

// Kinds, colours and other texts that repeat on many lines: each line holds a copy of one
// shared text instead of a text of its own. At most kMaxShared different texts are kept.
class SharedTexts {
public:
    // The text field of the row (any other field as its text).
    QString of(const platform::StatementRow& r, int index)
    {
        if (r.type(index) != platform::StatementRow::Type::Text)
            return r.text(index);
        const QByteArrayView bytes = r.utf8(index);
        if (const QString* recent = m_recent.find(bytes))
            return *recent;
        const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
        QString t;
        if (const auto it = m_texts.constFind(key); it != m_texts.cend()) {
            t = *it;
        } else {
            t = r.text(index);
            if (m_texts.size() < kMaxShared)
                m_texts.insert(bytes.toByteArray(), t);
        }
        m_recent.remember(bytes, t);
        return t;
    }
    QString of(const QString& t)
    {
        const QByteArray key = t.toUtf8();
        if (const auto it = m_texts.constFind(key); it != m_texts.cend())
            return *it;
        if (m_texts.size() < kMaxShared)
            m_texts.insert(key, t);
        return t;
    }

private:
    static constexpr int kMaxShared = 4096;
    QHash<QByteArray, QString> m_texts;
    model::RecentBytes<QString> m_recent;   // kinds and colours take turns line by line
};

// A reload that reads the lines in the order the last load read them (ascending ids) gives each
// line read again the confirm and detail texts it already had, when the file still holds the same
// texts: it makes no text again. The texts are kept here while the lines array is written over.
class ReloadedLineTexts {
public:
    // Keeps the texts of the last load's lines: `places` are their places in `lines` by
    // ascending id (places beyond the array are skipped).
    void keep(const QVector<lineRecord>& lines, const std::vector<int>& places)
    {
        m_lines.reserve(places.size());
        for (const int place : places)
            if (place < lines.size()) {
                const lineRecord& L = lines[place];
                m_lines.push_back({L.id, L.confirm, L.detail});
            }
    }
    // Forgets the texts kept: the lines are read in another order, or the read is over.
    void forget()
    {
        m_lines = {};
        m_next = 0;
        m_at = nullptr;
    }
    // Moves to the line with this id, asked for in ascending order of ids: the texts below are
    // that line's, or none when the last load did not read it.
    void moveTo(qint64 id)
    {
        while (m_next < m_lines.size() && m_lines[m_next].id < id)
            ++m_next;
        m_at = m_next < m_lines.size() && m_lines[m_next].id == id ? &m_lines[m_next] : nullptr;
    }
    // The text of the row's field, as StatementRow::text makes it: the line's kept confirm or
    // detail itself when the field is a text that reads the same.
    QString confirm(const platform::StatementRow& r, int index) const
    {
        return keptOrRead(r, index, m_at ? &m_at->confirm : nullptr);
    }
    QString detail(const platform::StatementRow& r, int index) const
    {
        return keptOrRead(r, index, m_at ? &m_at->detail : nullptr);
    }

private:
    struct Line {
        qint64 id = 0;
        QString confirm;
        QString detail;
    };
    static QString keptOrRead(const platform::StatementRow& r, int index, const QString* kept)
    {
        return kept && r.textIs(index, *kept) ? *kept : r.text(index);
    }

    std::vector<Line> m_lines;   // by ascending id
    std::size_t m_next = 0;      // the first line whose id is not below the id asked for last
    const Line* m_at = nullptr;  // the line with the id asked for last; null when none
};

} // namespace startup::detail
