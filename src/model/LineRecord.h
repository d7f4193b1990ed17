#pragma once
// The in-memory copy of one data row of the cash-flow grid.
#include <QDate>
#include <QString>

struct lineRecord {
    bool isPainted = false;   // marked by the user
    QString id;               // dunmar.id as text
    QString kind;             // kind id, sign first ("+12", "-3")
    QDate Date;               // 1600-01-01 when stored Null; 1900-01-01 on the unsaved new line
    QString confirm;          // reference
    QString detail;
    double In = 0;
    double out = 0;
    QString Type;             // type name
    double balance = 0;       // running balance of the row
    QString Memo;             // colour name
    bool isTzefi = false;     // forecast flag (IndTzefi)
    qint16 relate = 0;        // 0, -1 or 99
};

inline const QDate emptyDate{1600, 1, 1};
inline const QDate newLineDate{1900, 1, 1};
