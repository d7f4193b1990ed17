#pragma once
// The function keys of the two grids, acting when the key is released:
//
//   msfgMain  Delete  delete the selected whole lines after the question, or empty the cell
//             F1 help  F2 repeat the column's last value  F3 find next  F4 toggle relate
//             F5 refresh  F6 set the reset line  F7 show/hide matched rows (Shift: hide)
//             F8 the line's date one day later  F9 to the bank grid
//   msfgBank  F1 help  F3 find next  F9 to the cash-flow grid
//
// Nothing happens while a file is loading or on the header row. A matched line ("v"), and every
// line of a second copy other than the coordination copy of type 2, is locked for date and
// amount changes. On the unsaved new line no statement runs.
//
// A child object of the main window (objectName "keyCommands"); install() creates it once and
// connects the grids' KeyUp events.
#include "model/LineRecord.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class frmMain;

namespace maingrid {

enum class KeyCommand {
    None, Delete, Help, RepeatLast, FindNext, ToggleRelate, Refresh, SetIpus,
    ToggleCoordinated, NextDay, FocusBank, FocusMain
};
KeyCommand mainKeyCommand(int keyCode);
KeyCommand bankKeyCommand(int keyCode);

inline const QString msgRelateOn =
    QStringLiteral("שורה זו תלקח בחשבון בסינכרון הדונמר מול תנועות יבוא חיצוני");
inline const QString msgRelateOff =
    QStringLiteral("שורה זו לא תלקח בחשבון בסינכרון הדונמר מול תנועות יבוא חיצוני");

// F4: the new relate of a line, or nothing when the key leaves it as it is.
std::optional<qint16> toggledRelate(qint16 relate, bool isTzefi);

// F2: the text the current cell takes, or nothing. lastVals is indexed by column ("?" = none).
std::optional<QString> repeatedValue(int col, const lineRecord& line, bool locked,
                                     const QStringList& lastVals, const QString& lastInType,
                                     const QString& lastOutType);

// F8: the line's date one day later, or nothing (no date yet, no date, or a locked line).
std::optional<QDate> nextDayDate(const lineRecord& line, bool locked);

class KeyCommands : public QObject {
    Q_OBJECT
public:
    explicit KeyCommands(frmMain& window);

    static KeyCommands& install(frmMain& window);
    static KeyCommands* of(frmMain& window);

    void msfgMain_KeyUp(int keyCode, int shift);
    void msfgBank_KeyUp(int keyCode, int shift);

    // The general help page; while empty, F1 says that help is not yet available.
    std::function<void()> mnuGeneralHelp_ClickProc;

private:
    bool lineIsLocked(int row) const;
    void repeatLast();
    void toggleRelate();
    void nextDay();
    void help();

    frmMain& w;
};

} // namespace maingrid
