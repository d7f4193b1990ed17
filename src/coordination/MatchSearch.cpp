#include "coordination/MatchSearch.h"

#include "coordination/Coordination.h"
#include "coordination/FloatingButtonPlace.h"
#include "coordination/frmButton.h"
#include "coordination/frmNumberSetting.h"
#include "coordination/frmMatches.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "model/MainRowCells.h"
#include "model/Money.h"
#include "model/Trace.h"
#include "platform/BusyCursor.h"
#include "platform/EscapeKey.h"
#include "platform/FlexGrid.h"
#include "platform/Folders.h"
#include "platform/LargePages.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"
#include "shell/MarkedLines.h"
#include "shell/StatusLabel.h"
#include "shell/TestGates.h"
#include "shell/WindowPages.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace coordination {

using model::TracedProc;

namespace {

constexpr NumberSettingForm kNDigitsForm{
    "frmNDigitsForConfirmComparison", "מספר ספרות להשוואת אסמכתאות", "txtNDigits",
    "על המספר להיות בין 3 ל- 8", 3, 8};
constexpr NumberSettingForm kMaxDayDiffForm{"frmMaxDayDiffForMatch", "הבדל ימים מירבי להתאמה",
                                            "txtMaxDiff", "על המספר להיות בין 0 ל- 40", 0, 40};

const QString kSearchingText = QStringLiteral("מחפש התאמות");

constexpr int kFirstShownCol = model::colKind;
constexpr int kLastShownCol = model::colOut;

MatchRow rowOf(const platform::FlexGrid& g, int r, const QDate& date)
{
    MatchRow m;
    m.gridRow = r;
    m.day = date.toJulianDay();
    m.confirm = g.textMatrix(r, model::colConfirm);
    m.inCents = model::shownTextAgorot(g.textMatrix(r, model::colIn));
    m.outCents = model::shownTextAgorot(g.textMatrix(r, model::colOut));
    m.coordinated = g.textMatrix(r, model::colMark) == QLatin1String("v");
    m.hidden = g.rowHeight(r) < 1;
    return m;
}

// A line or bank row whose grid row still waits to be made: what the row will show once made
// (its reference and its amounts as shown), read from the line or the bank row, so that a search
// over a large file or bank does not make every row.
MatchRow waitingRowOf(int r, const QDate& date, const QString& confirm, double in, double out,
                      bool coordinated, bool hidden)
{
    MatchRow m;
    m.gridRow = r;
    m.day = date.toJulianDay();
    m.confirm = confirm;
    m.inCents = model::shownAgorot(in);
    m.outCents = model::shownAgorot(out);
    m.coordinated = coordinated;
    m.hidden = hidden;
    return m;
}

// The texts of row r from the kind to the expense, as cell(r, column) gives them.
template <class Cell>
QStringList shownCells(int r, const Cell& cell)
{
    QStringList cells;
    cells.reserve(kLastShownCol - kFirstShownCol + 1);
    for (int c = kFirstShownCol; c <= kLastShownCol; ++c)
        cells << cell(r, c);
    return cells;
}

// The match log: only while tracing is on, in the user's own log folder, readable by the user
// alone.
std::unique_ptr<QFile> openMatchLog(const QString& folder)
{
    if (!model::traceEnabled() || folder.isEmpty() || !platform::folders::ensureDir(folder)
        || !platform::folders::makePrivateDir(folder))
        return nullptr;
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    auto f = std::make_unique<QFile>(QDir(folder).filePath(QStringLiteral("match_log.txt")));
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !f->setPermissions(ownerOnly))
        return nullptr;
    return f;
}

} // namespace

MatchSearch::MatchSearch(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("matchSearch"));
    w.frameButtons->installEventFilter(this);
    w.cmdSpecialFind->installEventFilter(this);
    for (QLabel* l : markedTotals())
        l->installEventFilter(this);
    // Esc in the main window while the search is at work: while it reads the file again (the
    // wait window in sight, the focus still in the main window) and while the matches window
    // waits for its page (out of sight the first time; the wait window in sight over both, the
    // main window disabled under them): as Cancel. Else the main window's controls keep their Esc.
    platform::cancelOnEscape(&w, [this] { escapeWhileAtWork(); }, [this](QObject*) { return !takesEscape(); });
}

bool MatchSearch::takesEscape() const
{
    return m_reloading || pageAwaited();
}

void MatchSearch::escapeWhileAtWork()
{
    if (!m_reloading) {
        cmdCancel_Click();
        return;
    }
    // No command acts on the file while it is read again: the search is cancelled once it is
    // read, and goes no further.
    TracedProc p(QStringLiteral("Form_KeyDown"), true);
    p.log(QStringLiteral("Esc while the file is read again: the search ends once it is read"));
    m_cancelAfterReload = true;
}

// The matches window is shown and waits for its page: the wait window stands until the page is
// in sight.
bool MatchSearch::pageAwaited() const
{
    return m_window && m_window->isVisible() && m_wait && m_wait->isVisible();
}

QVector<QLabel*> MatchSearch::markedTotals() const
{
    return {w.lblMainTotalIn, w.lblMainTotalOut, w.lblMainLinesSelected,
            w.lblBankTotalIn, w.lblBankTotalOut, w.lblBankLinesSelected};
}

MatchSearch::~MatchSearch()
{
    delete m_window.data();
}

MatchSearch& MatchSearch::install(frmMain& window)
{
    if (MatchSearch* m = of(window))
        return *m;
    auto* m = new MatchSearch(window);
    // The button lives while the search is offered: the balance check shows the menu item, and
    // a layout without coordination hides it.
    connect(window.mnuFindMatches, &QAction::visibleChanged, m, [m, &window] {
        if (window.mnuFindMatches->isVisible())
            m->showFloatingButton();
        else
            m->unloadFloatingButton();
    });
    connect(window.mnuFindMatches, &QAction::triggered, m, [m] { m->mnuFindMatches_Click(); });
    connect(window.timerWaitMessage, &QTimer::timeout, m, [m] { m->timerWaitMessage_Timer(); });
    // The two settings take effect at once; the shut-down writes them to dunmar.ini.
    for (auto [action, form, setting] :
         {std::tuple{window.mnuNDigitsForConfirmComparison, &kNDigitsForm,
                     &window.state.nDigitsForConfirmComparison},
          std::tuple{window.mnuMaxDayDiffForMatch, &kMaxDayDiffForm,
                     &window.state.maxDayDiffForMatch}}) {
        connect(action, &QAction::triggered, m, [&window, form = form, setting = setting] {
            frmNumberSetting(*form, [setting](int value) { *setting = qint16(value); }, &window)
                .run(*setting);
        });
    }
    return *m;
}

MatchSearch* MatchSearch::of(frmMain& window)
{
    return window.findChild<MatchSearch*>(QStringLiteral("matchSearch"), Qt::FindDirectChildrenOnly);
}

// ---- the floating button -------------------------------------------------------------------

void MatchSearch::showFloatingButton()
{
    TracedProc p(QStringLiteral("showFloatingButton"));
    if (!m_button) {
        m_button = new frmButton(&w);
        m_button->findMatchesNowProc = [this] { findMatchesNow(); };
        m_button->focusMainProc = [this] { w.msfgMain->setFocus(); };
        // Parked above the file-name band, in the empty end of the menu bar: over neither the
        // file's name nor a line.
        m_button->parkedTopProc = [this] {
            const QWidget* below = w.lblFileName->isVisible() ? static_cast<QWidget*>(w.lblFileName)
                                                              : w.msfgMain;
            // the overlay's see-through top may stand above the window, its banner not
            return std::max(-m_button->cmdGo->y(), below->mapTo(&w, QPoint(0, 0)).y() - m_button->height());
        };
    }
    placeFloatingButton();
    m_button->show();
    m_button->raise();
    w.mnuFindMatches->setVisible(true);
}

// Under cmdSpecialFind: over the lower part of a one-row strip (440 twips high), below a strip of
// two rows, so that it covers none of the second row's buttons. Where that place would cover a
// marked rows' total or count, or a control of the strip but the find button and the check box
// beside it, the button moves along its row, or else into the bank's band below the strip.
void MatchSearch::placeFloatingButton()
{
    const QPoint find = w.cmdSpecialFind->mapTo(&w, QPoint(0, 0));
    const QPoint frame = w.frameButtons->mapTo(&w, QPoint(0, 0));
    const int stripHeight = w.frameButtons->height();
    const int below = frame.y() + stripHeight;
    QVector<QPoint> places{QPoint(find.x(), stripHeight > 440 / platform::twipsPerPixel
                                                ? below
                                                : frame.y() - m_button->height() + 615 / platform::twipsPerPixel)};
    if (places.first().y() != below)
        places << QPoint(find.x(), below);
    QVector<QRect> keepClear;
    const auto keep = [&](const QWidget* c) {
        if (c->isVisibleTo(&w))
            keepClear << QRect(c->mapTo(&w, QPoint(0, 0)), c->size());
    };
    for (const QLabel* l : markedTotals())
        keep(l);
    for (const QWidget* c : w.frameButtons->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c != w.cmdSpecialFind && c != w.chkShowCoordinatedRows)
            keep(c);
    m_button->move(floatingButtonPlace(places, m_button->size(), keepClear, w.rect()));
}

bool MatchSearch::eventFilter(QObject* watched, QEvent* event)
{
    // Placed again once the layout that moves the strip and the totals has placed them all. A
    // parked button (its close box hidden) stays where it was parked.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_button
        && !m_placeQueued) {
        m_placeQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_placeQueued = false;
            if (m_button && m_button->isVisible() && m_button->cmdClose->isVisible())
                placeFloatingButton();
        }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void MatchSearch::unloadFloatingButton()
{
    // The button may be removed from within its own click (a layout run by the search).
    if (m_button) {
        m_button->hide();
        m_button->deleteLater();
        m_button = nullptr;
    }
}

void MatchSearch::mnuFindMatches_Click()
{
    TracedProc p(QStringLiteral("mnuFindMatches_Click"), true);
    if (!m_button) {
        showFloatingButton();
        m_button->hide();
    }
    m_button->cmdGo_Click();
}

void MatchSearch::setSearchEnabled(bool enabled)
{
    if (m_button)
        m_button->setEnabled(enabled);
    w.mnuFindMatches->setEnabled(enabled);
}

// ---- the runs --------------------------------------------------------------------------------

MatchSnapshot MatchSearch::snapshot() const
{
    MatchSnapshot s;
    const platform::FlexGrid& main = *w.msfgMain;
    const auto& lines = w.grid.lines;
    s.main.reserve(std::max(0, main.rows() - w.grid.iRowAboveRed));
    platform::prepareLargeFill(s.main.constData(), size_t(s.main.capacity()) * sizeof(MatchRow));
    for (int r = std::max(1, w.grid.iRowAboveRed + 1); r < main.rows() && r - 1 < lines.size(); ++r) {
        const lineRecord& line = lines[r - 1];
        // a line's row shows no mark until it is made
        s.main << (main.rowIsMade(r) ? rowOf(main, r, line.Date)
                                     : waitingRowOf(r, line.Date, line.confirm, line.In, line.out,
                                                    false, main.rowHeight(r) < 1));
    }
    const platform::FlexGrid& bank = *w.msfgBank;
    if (Coordination* c = Coordination::of(w)) {
        const BankRows& rows = c->bankRows;
        for (int r = std::max(1, w.grid.iBankRowAboveRed + 1); r < bank.rows() && r - 1 < rows.size(); ++r) {
            const BankRow& row = rows[r - 1];
            s.bank << (bank.rowIsMade(r) ? rowOf(bank, r, row.date)
                                         : waitingRowOf(r, row.date, rows.confirm(r - 1), row.in, row.out,
                                                        c->bankRowMarkedWhenMade(r),
                                                        bank.rowHeight(r) < 1));
        }
    }
    if (w.state.targetDate.isValid())
        s.targetDay = w.state.targetDate.toJulianDay();
    return s;
}

void MatchSearch::findMatchesNow()
{
    TracedProc p(QStringLiteral("findMatchesNow"));
    // Until the matches window is ready (it then shows the busy cursor until its page is).
    const platform::BusyCursor busy;
    // At work from here: the search's button greyed, the wait window in sight before the grids
    // are read again, which may take seconds.
    setSearchEnabled(false);
    showWaitInSight();
    m_cancelAfterReload = false;
    m_reloading = true;
    w.cmdRefresh_Click();
    m_reloading = false;
    // The lines may not all be read again: no search on them, and nothing said of it.
    if (platform::processes::endAsked()) {
        p.log(QStringLiteral("the program is ending"));
        unloadWaitMessage();
        return;
    }
    // Cancelled while the file was read again: the search ends here, as its Cancel ends it.
    if (m_cancelAfterReload) {
        p.log(QStringLiteral("cancelled while the file was read again"));
        setSearchEnabled(true);
        cmdCancel_Click();
        return;
    }
    if (w.chkShowCoordinatedRows->isChecked())
        w.chkShowCoordinatedRows->setChecked(false);
    if (!w.matchPageFilePath.isEmpty() && QFile::exists(w.matchPageFilePath))
        QFile::remove(w.matchPageFilePath);
    // A fresh search carries nothing over.
    m_proposals.clear();
    m_decisions.clear();
    m_rejected.clear();
    refreshMatchesNow();
}

void MatchSearch::refreshMatchesNow()
{
    TracedProc p(QStringLiteral("refreshMatchesNow"));
    const bool noMainRow = w.grid.iRowAboveRed >= w.msfgMain->rows() - 1;
    const bool noBankRow = w.grid.iBankRowAboveRed >= w.msfgBank->rows() - 1;
    if (noMainRow || noBankRow) {
        w.timerWaitMessage->stop();
        noMatches();
        return;
    }
    // Its first tick shows the wait window, unless the search is over by then; the window is
    // in sight before the rows are read for the passes all the same.
    w.timerWaitMessage->start();
    showWaitInSight();
    reallyRefreshMatchesNow();
}

void MatchSearch::prepareWindows()
{
    TracedProc p(QStringLiteral("prepareWindows"));
    matchesWindowMade().startBrowser();
    waitWindowMade();
}

void MatchSearch::timerWaitMessage_Timer()
{
    TracedProc p(QStringLiteral("timerWaitMessage_Timer"));
    w.timerWaitMessage->stop();
    waitWindowMade().setWaitMessageText(kSearchingText);
    m_wait->showWaiting();
}

void MatchSearch::showWaitInSight()
{
    waitWindowMade().setWaitMessageText(kSearchingText);
    m_wait->showWaitingInSight();
}

void MatchSearch::unloadWaitMessage()
{
    w.timerWaitMessage->stop();
    if (m_wait)
        m_wait->unload();
}

// The wait is over: its proposals are in sight, or the search ended without them.
void MatchSearch::endWait()
{
    unloadWaitMessage();
    if (m_waiting)
        w.lblStatus->setText(shell::status::ready);
    m_waiting = false;
}

// The passes run on a thread of their own while this thread does `meanwhile` and then goes on
// with its events (not the user's input): the wait timer ticks and the wait window draws. Empty
// when they failed.
std::optional<QVector<MatchProposal>> MatchSearch::runPasses(const MatchSnapshot& s,
                                                             const MatchSettings& settings,
                                                             const MatchExclusions& exclusions,
                                                             const MatchLogSink& sink,
                                                             const std::function<void()>& meanwhile)
{
    std::optional<QVector<MatchProposal>> found;
    QString failure;
    const auto propose = proposeMatchesProc;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            shell::passGate(QStringLiteral("matches"));
            found = propose(s, settings, exclusions, sink);
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
    }));
    QEventLoop loop;
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // the end of the passes, when it comes first, waits in the queue for the loop
    if (meanwhile)
        meanwhile();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    if (!found)
        model::writeLog(QStringLiteral("reallyRefreshMatchesNow"),
                          QStringLiteral("the search failed: ") + failure);
    return found;
}

MatchExclusions MatchSearch::carriedDecisions(QVector<MatchProposal>& accepted) const
{
    MatchExclusions e;
    e.rejected = m_rejected;
    for (int i = 0; i < m_proposals.size(); ++i) {
        const MatchProposal& prop = m_proposals[i];
        if (m_decisions.value(i) == MatchDecision::Accepted) {
            accepted << prop;
            e.mainRows.insert(prop.mainRow);
            e.bankRows.insert(prop.bankRow);
        } else if (m_decisions.value(i) == MatchDecision::Rejected) {
            e.rejected.insert({prop.mainRow, prop.bankRow});
        }
    }
    return e;
}

void MatchSearch::reallyRefreshMatchesNow()
{
    TracedProc p(QStringLiteral("reallyRefreshMatchesNow"));
    QVector<MatchProposal> accepted;
    const MatchExclusions exclusions = carriedDecisions(accepted);
    m_rejected = exclusions.rejected;

    const MatchSnapshot s = snapshot();
    const MatchSettings settings{w.state.nDigitsForConfirmComparison, w.state.maxDayDiffForMatch};
    std::unique_ptr<QFile> logFile = openMatchLog(w.state.logFolder);
    std::unique_ptr<QTextStream> log;
    MatchLogSink sink;
    if (logFile) {
        log = std::make_unique<QTextStream>(logFile.get());
        sink = [&log](const QString& line) { *log << line << "\r\n"; };
        sink(QStringLiteral("iRowAboveRed=") + QString::number(w.grid.iRowAboveRed));
        sink(QStringLiteral("msfgMain.Rows=") + QString::number(w.msfgMain->rows()));
        sink(QStringLiteral("iBankRowAboveRed=") + QString::number(w.grid.iBankRowAboveRed));
        sink(QStringLiteral("msfgBank.Rows=") + QString::number(w.msfgBank->rows()));
        sink(QStringLiteral("targetDate=") + model::shortDateText(w.state.targetDate));
        sink(QString());
    }
    w.setEnabled(false);
    setSearchEnabled(false);
    std::optional<QVector<MatchProposal>> found;
    // Nearly every bank row below the red line has a proposal: their texts for the page are made
    // while the passes run.
    QVector<QStringList> bankCells;
    {
        // The search may take seconds: the disabled window and the wait window show it is at work.
        w.lblStatus->setText(shell::status::searchingMatches);
        m_waiting = true;
        const platform::BusyCursor busy(true);
        found = runPasses(s, settings, exclusions, sink, [&] { bankCells = shownBankCells(s); });
    }
    setSearchEnabled(true);
    log.reset();
    logFile.reset();
    if (!found) {
        searchFailed();
        return;
    }
    m_proposals = std::move(*found);

    m_found = int(m_proposals.size());
    m_proposals += accepted;
    m_decisions = QVector<MatchDecision>(m_found, MatchDecision::Open);
    m_decisions += QVector<MatchDecision>(accepted.size(), MatchDecision::Accepted);
    p.log(QStringLiteral("proposals ") + QString::number(m_found) + QStringLiteral(" carried ")
          + QString::number(accepted.size()));
    if (m_proposals.isEmpty()) {
        noMatches();
        return;
    }
    writeMatchPage(bankCells);
}

// A search that shows no proposals: its message, the matches window closed, the main window
// usable again.
void MatchSearch::endWithoutProposals(const QString& message, platform::MsgIcon icon)
{
    setSearchEnabled(true);
    endWait();
    platform::msgBox(message, platform::MsgButtons::OK, icon, QStringLiteral("התאמות"), true, &w);
    if (m_window && m_window->isVisible())
        closeMatchesWindow();
    w.setEnabled(true);
}

void MatchSearch::noMatches()
{
    endWithoutProposals(QStringLiteral("לא נמצאו התאמות"), platform::MsgIcon::Exclamation);
}

frmWaitMessage& MatchSearch::waitWindowMade()
{
    if (!m_wait) {
        m_wait = new frmWaitMessage(&w);
        // The same in the wait window, where it has the keys.
        platform::cancelOnEscape(m_wait, [this] { escapeWhileAtWork(); }, [this](QObject*) { return !takesEscape(); });
    }
    return *m_wait;
}

frmMatches& MatchSearch::matchesWindowMade()
{
    if (!m_window) {
        m_window = new frmMatches;
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->onPageEvent = [this](const QString& value) { onPageEvent(value); };
        m_window->onClose = [this] { cmdCancel_Click(); };
        // The wait window stays until the proposals are drawn in the matches window.
        m_window->onPageShown = [this] { endWait(); };
        connect(m_window->cmdOK, &QPushButton::clicked, this, &MatchSearch::cmdOK_Click);
        connect(m_window->cmdCancel, &QPushButton::clicked, this, &MatchSearch::cmdCancel_Click);
        connect(m_window->cmdRefreshMatches, &QPushButton::clicked, this,
                &MatchSearch::cmdRefreshMatches_Click);
        connect(m_window->chkShowAll, &QCheckBox::clicked, this, &MatchSearch::chkShowAll_Click);
    }
    return *m_window;
}

void MatchSearch::searchFailed()
{
    endWithoutProposals(QStringLiteral("חיפוש ההתאמות נכשל"), platform::MsgIcon::Critical);
}

QStringList MatchSearch::shownBankRow(int r) const
{
    const Coordination* coord = Coordination::of(w);
    // bank rows not made yet are read from the rows they will be made from
    return shownCells(r, [coord, this](int row, int col) {
        return coord ? coord->bankCellText(row, col) : w.msfgBank->textMatrix(row, col);
    });
}

QVector<QStringList> MatchSearch::shownBankCells(const MatchSnapshot& s) const
{
    if (s.bank.isEmpty())
        return {};
    QVector<QStringList> cells(s.bank.last().gridRow + 1);
    for (const MatchRow& row : s.bank)
        cells[row.gridRow] = shownBankRow(row.gridRow);
    return cells;
}

void MatchSearch::writeMatchPage(const QVector<QStringList>& bankCells)
{
    TracedProc p(QStringLiteral("writeMatchPage"));
    matchesWindowMade();
    MatchPageContent c;
    c.proposals = m_proposals;
    c.k = m_found;
    for (int col = kFirstShownCol; col <= kLastShownCol; ++col) {
        c.headers << w.msfgMain->textMatrix(0, col);
        c.columnTwips << w.msfgMain->colWidth(col);
    }
    const platform::FlexGrid& main = *w.msfgMain;
    c.lineCells.reserve(m_proposals.size());
    c.bankCells.reserve(m_proposals.size());
    for (const MatchProposal& prop : m_proposals) {
        c.lineCells << main.rowTexts(prop.mainRow, kFirstShownCol, kLastShownCol);
        c.bankCells << (prop.bankRow < bankCells.size() && !bankCells[prop.bankRow].isEmpty()
                            ? bankCells[prop.bankRow]
                            : shownBankRow(prop.bankRow));
    }
    c.imagesUrl = QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath())
                                          .filePath(QStringLiteral("images")) + QLatin1Char('/'))
                      .toString();
    c.showAll = m_window->chkShowAll->isChecked();
    // The page is whole or not there: the matches window never shows a part of it, nor the page of
    // a search before.
    if (const auto failure = shell::writeWindowPage(w.matchPageFilePath, matchPageHtml(c), p.name())) {
        QFile::remove(w.matchPageFilePath);
        endWithoutProposals(QStringLiteral("חיפוש ההתאמות נכשל: לא ניתן היה לכתוב את דף ההצעות בתיקייה הזמנית: ")
                                + failure->reasonForUser() + QLatin1Char('.'),
                            platform::MsgIcon::Critical);
        return;
    }
    publishDecisions();
    const MatchBrowserSize size = matchBrowserSize(c.columnTwips, int(m_proposals.size()));
    m_window->showPage(w.matchPageFilePath, size.width, size.height);
    m_window->showWhenDrawn();
}

void MatchSearch::onPageEvent(const QString& value)
{
    const auto event = parseMatchPageEvent(value, int(m_decisions.size()));
    if (!event) {
        model::writeLog(QStringLiteral("onPageEvent"), QStringLiteral("refused: ") + value);
        return;
    }
    m_decisions[event->first - 1] = event->second;
    publishDecisions();
}

// The decisions as the window's property "decisions": one letter per proposal, "o" open,
// "a" accepted, "r" rejected (what a test or a screen reader can read without the page).
void MatchSearch::publishDecisions()
{
    if (!m_window)
        return;
    QString text;
    for (MatchDecision d : m_decisions)
        text += d == MatchDecision::Accepted ? QLatin1Char('a')
                : d == MatchDecision::Rejected ? QLatin1Char('r')
                                               : QLatin1Char('o');
    m_window->setProperty("decisions", text);
    QStringList texts;
    for (const MatchProposal& prop : m_proposals)
        texts << prop.text();
    m_window->setProperty("proposals", texts.join(QLatin1Char(',')));
}

void MatchSearch::chkShowAll_Click()
{
    if (!m_window)
        return;
    QVector<int> decided;
    for (int i = 0; i < m_decisions.size(); ++i)
        if (m_decisions[i] != MatchDecision::Open)
            decided << i + 1;
    m_window->runScript(showDecidedScript(m_window->chkShowAll->isChecked(), decided));
}

void MatchSearch::cmdRefreshMatches_Click()
{
    TracedProc p(QStringLiteral("cmdRefreshMatches_Click"), true);
    if (!m_window)
        return;
    m_window->setEnabled(false);
    refreshMatchesNow();
    if (m_window)
        m_window->setEnabled(true);
}

void MatchSearch::cmdOK_Click()
{
    TracedProc p(QStringLiteral("frmMatches.cmdOK_Click"), true);
    if (m_window)
        m_window->hide();
    w.setEnabled(true);
    applyConfirmedMatches();
    closeMatchesWindow();
    w.msfgMain->setFocus();
}

void MatchSearch::cmdCancel_Click()
{
    TracedProc p(QStringLiteral("frmMatches.cmdCancel_Click"), true);
    closeMatchesWindow();
    w.setEnabled(true);
    w.msfgMain->setFocus();
}

void MatchSearch::closeMatchesWindow()
{
    endWait();
    if (m_window)
        m_window->hide();
    m_proposals.clear();
    m_decisions.clear();
    m_rejected.clear();
    m_found = 0;
    publishDecisions();
}

void MatchSearch::applyConfirmedMatches()
{
    TracedProc p(QStringLiteral("applyConfirmedMatches"));
    auto& g = w.grid;
    g.suspendMainRedraw = true;
    w.msfgMain->setRedraw(false);
    w.msfgBank->setRedraw(false);
    g.suspendSummaryLabels = true;
    shell::unpaintMarkedLines(w, togglePaintProc);
    if (unmarkBankRowsProc)
        unmarkBankRowsProc();
    for (int i = 0; i < m_proposals.size(); ++i) {
        if (m_decisions.value(i) != MatchDecision::Accepted)
            continue;
        const MatchProposal& prop = m_proposals[i];
        p.log(QStringLiteral("coordinating ") + prop.text());
        if (coordinatePairProc)
            coordinatePairProc(prop.bankRow, prop.mainRow);
    }
    g.suspendMainRedraw = false;
    g.suspendSummaryLabels = false;
    if (refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
    w.msfgBank->setRedraw(true);
    w.msfgBank->refresh();
    w.msfgMain->setRedraw(true);
    w.msfgMain->refresh();
}

} // namespace coordination
