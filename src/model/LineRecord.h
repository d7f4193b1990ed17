#pragma once
// The in-memory copy of one data row of the cash-flow grid.
#include "model/AgorotSum.h"

#include <QDate>
#include <QString>

#include <limits>

struct lineRecord {
    static constexpr qint64 noId = std::numeric_limits<qint64>::min();
    qint64 id = noId;         // dunmar.id (a whole number in every loaded file); noId when empty
    QString kind;             // kind id, sign first ("+12", "-3")
    QDate Date;               // 1600-01-01 when stored Null; 1900-01-01 on the unsaved new line
    QString confirm;          // reference
    QString detail;
    double In = 0;
    double out = 0;
    QString Type;             // type name
    model::AgorotSum balance;   // running balance of the row, in agorot
    QString Memo;             // colour name
    qint16 relate = 0;        // 0, -1 or 99
    bool isTzefi = false;     // forecast flag (IndTzefi)
    bool isPainted = false;   // marked by the user
    // The stored income / expense is no number (in the second copy, which shows it as it is
    // stored, marked): the line holds 0 for it, which OK stores unless the user types an amount.
    bool inIsNoNumber = false;
    bool outIsNoNumber = false;

    // The id as text, as the current line and the marked lines keep it; empty when no line
    // fills the record.
    QString idText() const { return id == noId ? QString() : QString::number(id); }
    // The id a text names as idText writes it; noId for any other text.
    static qint64 idNamed(const QString& text)
    {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok && QString::number(n) == text ? n : noId;
    }
};

inline const QDate emptyDate{1600, 1, 1};
inline const QDate newLineDate{1900, 1, 1};
