#pragma once
// What a click on a comparison page's sum cell asks for: the lines behind a cell with an amount
// (a `detail` copy of the program over the clicked slot's file and period), or a new line in the
// clicked slot's file for a cell without one. Plain functions; the window starts what they name.
#include <QDate>
#include <QString>
#include <QStringList>

namespace compare {

struct DetailRequest {
    bool merged = false;      // the main window shows a merged file
    QString replyHandle;      // txtMessage's mailbox, eight hex digits
    int style = 0;            // 3 kinds, 4 types
    QDate from, to;           // the clicked slot's period
    QString code;             // the kind id or the type's place in the main window's type list
    QString filePath;         // the clicked slot's file
};

// The arguments of the detail copy: ["mrg",] "detail", handle, style, from, to, code, file; the
// dates as dd/mm/yyyy.
QStringList detailArguments(const DetailRequest& r);

// The file name that saving a page suggests: the page title's text with ":" as "-", "/" as "."
// and each line break as a blank.
QString suggestedSaveName(const QString& titleText);

} // namespace compare
