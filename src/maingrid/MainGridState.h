#pragma once
// The main window's own state of the two grids: the lines in memory and the flags the loading,
// the editing and the navigation share. Held by frmMain as `grid`.
#include "maingrid/LineRecord.h"

#include <QVector>

struct MainGridState {
    QVector<lineRecord> lines;          // index 0 is grid row 1
    QVector<quint8> alternatingIndexes; // shading of each row (0 or 1)
    int nLines = 0;                     // count of data rows
    bool isThereNewLine = false;        // an unsaved new line sits at the bottom
    bool openDBisBusy = false;          // a load is running: close request and keys wait
    bool suspendEnterAndLeaveCell = false;
    bool mustGoBack = false;            // a refused commit: the next EnterCell returns to it
};
