#pragma once
// The narrowest and the lowest a box may be and still show what is drawn into it readably
// (pixels), as the code that draws into it says; 0 when it said nothing. The main window's layout
// gives the daily summary's chart box no less, where the window has the room.
#include <QVariant>
#include <QWidget>

namespace shell {

inline void setReadableWidth(QWidget* box, int pixels)
{
    box->setProperty("readableWidth", pixels);
}

inline int readableWidth(const QWidget* box)
{
    return box->property("readableWidth").toInt();
}

inline void setReadableHeight(QWidget* box, int pixels)
{
    box->setProperty("readableHeight", pixels);
}

inline int readableHeight(const QWidget* box)
{
    return box->property("readableHeight").toInt();
}

} // namespace shell
