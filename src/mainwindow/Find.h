#pragma once
// Find over the two grids: the plain find of the find window, and the match search (the
// current cell's text looked for, in the same column, in the other grid, below its reset line,
// skipping coordinated rows) which leaves exactly the searched and the found rows marked.
// A child object of the main window (objectName "find"); the buttons cmdFind, cmdSpecialFind,
// cmdNext and cmdPrev are its own.
#include "mainwindow/frmFind.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class frmMain;

namespace mainwindow {

class Find : public QObject {
    Q_OBJECT
public:
    explicit Find(frmMain& window);
    static Find& install(frmMain& window);
    static Find* of(frmMain& window);

    void showFindDialog();
    void doFind(bool forward, bool isPlainFind);
    void cmdSpecialFind_Click();
    frmFind* dialog() const { return m_dialog; }
    // The wrap question is asked again in the next search.
    void clearFindPosition();
    bool findOnlyBelowRed() const;
    void setFindOnlyBelowRed(bool on);

    // The find state.
    QString findText;
    bool findInMainGrid = true;
    int findCol = 0;

    // Procedures and state of the grids, installed by the application.
    std::function<int&()> findRowRef;          // where the last search stopped
    std::function<bool&()> isMatchSearchRef;   // the last search was a match search that hit
    std::function<void(int shift)> F3HandlerProc;
    std::function<void()> msfgMain_GotFocusProc;
    std::function<void()> msfgBank_GotFocusProc;
    std::function<void(bool isConfirmed)> togglePaintProc;       // the current line
    std::function<void(bool isConfirmed)> toggleBankPaintProc;   // the current bank row
    std::function<void()> unmarkBankRowsProc;                    // every marked bank row
    std::function<void()> refreshMainSummaryLabelsProc;

private:
    void reducePaintToPair();
    int& findRow();

    frmMain& w;
    QPointer<frmFind> m_dialog;
    int m_ownFindRow = 0;
    bool m_ownMatchSearch = false;
};

} // namespace mainwindow
