#pragma once
// The main window's public variables: how every other window, dialog and report exchanges
// state with the main window. Declared in the order the other windows know them; start values
// are those before start-up sets anything.
#include "platform/Connection.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QWebEngineView;

struct MainPublicState {
    qint16 nDigitsForConfirmComparison = 4;
    qint16 maxDayDiffForMatch = 30;
    QVariantList matchProposals;        // coordination: current match proposals
    QVariantList prevMatchProposals;
    QVariantList rejectedPairs;
    bool hasTypeCategories = false;
    bool isMergedFile = false;
    QString logFolder;
    QString tempFolder;                 // with a trailing separator
    QString noIpusAnswer;               // "*" first line, a date text, "" cancelled
    qint16 nDays = 90;
    QWebEngineView* printBrowser = nullptr;
    bool findPosition = false;
    bool hasDeveloperMarker = false;
    QDate todayDate;
    QString currentFilePath;
    QString selectedAccount;
    qint32 rwIndex = -1;                // the forecast pick list's chosen row; -1 none
    QString userpassw;                  // typed password, or "(canceled)"
    qint32 progMode = 0;
    QDate reportFrom;
    QDate reportTo;
    double convFactor = 0;
    QString prefixForCombo;
    QString chosenKind;
    bool kindDlgCanceled = false;
    double calcValue = 0;
    bool calcCanceled = false;
    bool wasTzefiChecked = false;
    bool wasAutoSubtractChecked = false;
    bool didCancelTzefi = false;
    std::shared_ptr<platform::Connection> cn = std::make_shared<platform::Connection>();
    qint16 nTypes = 0;
    qint16 nColors = 0;
    qint16 nJumps = 0;
    qint16 maxTypeNameLen = 0;
    qint16 maxColorNameLen = 0;
    qint16 maxJumpNameLen = 0;
    QString defaultInType;
    QString defaultOutType;
    double theCredit = 0;
    qint16 nCategories = 0;
    QString theInvoiceCategs;
    QString lastInType;
    QString lastOutType;
    QString lastColor;
    QString lastJump;
    qint16 typeSearchIndex = 0;
    qint16 colorSearchIndex = 0;
    qint16 jumpSearchIndex = 0;
    bool suspend_txtCombo_Change = false;
    bool suspend_txtComboColor_Change = false;
    bool suspend_txtComboJump_Change = false;
    bool suspend_cmbTypes_Click = false;
    bool suspend_cmbColors_Click = false;
    bool suspend_cmbJumps_Click = false;
    bool suspendCompletion = false;
    bool suspendCompletionColor = false;
    bool suspendCompletionJump = false;
    QColor headerBackColor;
    QColor listBackColor;
    QDate ipusDate;
    QDate targetDate;
};
