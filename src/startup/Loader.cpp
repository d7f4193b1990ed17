#include "startup/Loader.h"

#include "startup/LineIds.h"
#include "startup/LoadTexts.h"

#include "model/DatePredicates.h"

#include "model/Balances.h"
#include "model/CellRules.h"
#include "model/ClassificationModel.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "model/LineOrder.h"
#include "model/LineRepairs.h"
#include "model/MainRowCells.h"
#include "model/Money.h"
#include "model/Progress.h"
#include "model/ResetLinePlacement.h"
#include "platform/BusyCursor.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/LargePages.h"
#include "platform/MessageBox.h"
#include "platform/SqlIdentifier.h"
#include "platform/StoredAmount.h"
#include "shell/Connections.h"
#include "startup/RepairCopy.h"
#include "model/DisplayConstants.h"
#include "model/Trace.h"
#include "shell/frmMain.h"
#include "shell/frmMessages.h"
#include "shell/StatusLabel.h"
#include "shell/TestGates.h"
#include "startup/frmNoIpus.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <numeric>
#include <optional>
#include <vector>

using model::TracedProc;
using platform::MsgButtons;
using platform::MsgIcon;

namespace startup {

namespace {
// The first failure a load shows is the one a run that ends on the load ends with.
void noteLoadFailure(frmMain& w, model::ExitStatus status)
{
    if (w.grid.lastOpenDBFailure == model::ExitStatus::Done)
        w.grid.lastOpenDBFailure = status;
}

// How a run that a load's failed statement ends tells it: the file's check refused the file,
// its copy before the repair could not be written, a repair could not be written, or the file
// could not be read.
model::ExitStatus statusOfFailedLoad(const platform::DbError& e, const std::optional<platform::DbError>& checkFailure)
{
    if (checkFailure)
        return model::exitStatusOf(checkFailure->failure());
    if (dynamic_cast<const RepairCopyError*>(&e))
        return model::ExitStatus::NoCopyBeforeRepair;
    if (e.whileWriting())
        return model::ExitStatus::WriteFailed;
    return model::exitStatusOf(e.failure());
}

const QString kLoaderName = QStringLiteral("loader");
// Said above the lines of the second copy when an amount it shows is no number.
const QString kNoNumberAmountsNote =
    QStringLiteral("סכום המסומן באדום אינו סכום תקין, ואם לא יתוקן יישמר במקומו 0.");
const QString kLineFields = QStringLiteral(
    ".id, kind, date, confirm, detail, [in], out, TypeNum, zee, memo, [relate], IndTzefi FROM ");
// Lines whose kind is valid and whose date, income or expense is not: not isdate([date]) or
// not isnumeric([in]) or not isnumeric(out), the verdicts of the values the loader reads
// (platform::storedDate, StatementRow::storedAgorot). A plain ISO date and a whole number of shekels
// the program keeps pass without calling the slower tests.
const QString kBadLineFilter = [] {
    const QString kept = QStringLiteral(" BETWEEN -%1 AND %1").arg(platform::kMaxAmountAgorot / 100);
    return QStringLiteral(",category where kind=category.id and ("
                          "(CASE WHEN isodate([date]) THEN 0 ELSE not isdate([date]) END)"
                          " or (CASE WHEN typeof([in])='integer' AND [in]%1 THEN 0 ELSE not isnumeric([in]) END)"
                          " or (CASE WHEN typeof(out)='integer' AND out%1 THEN 0 ELSE not isnumeric(out) END))")
        .arg(kept);
}();

const QByteArray kZeeUtf8 = model::ZEE_STRING.toUtf8();

// While the lines of a large file are read, the status text tells the share read, at most every
// kProgressLines lines.
constexpr int kProgressLines = 50000;

// With a file's usual page cache SQLite's sort writes its runs to temporary files once they pass
// a few megabytes and merges them back; while the lines query sorts, the cache allows
// kLoadCacheKiB, so the sort of a large file stays in memory. The limit
// is only a bound: memory is taken as the sort needs it and given back when the query ends.
constexpr int kLoadCacheKiB = 128 * 1024;
class LoadCache {
public:
    explicit LoadCache(platform::Connection& cn) : m_cn(cn)
    {
        m_before = cn.scalar(QStringLiteral("PRAGMA cache_size")).toInt();
        cn.scalar(QStringLiteral("PRAGMA cache_size=-%1").arg(kLoadCacheKiB));
    }
    ~LoadCache()
    {
        try {
            m_cn.scalar(QStringLiteral("PRAGMA cache_size=%1").arg(m_before));
        } catch (const platform::DbError&) {
            // the connection keeps the larger bound
        }
    }
    LoadCache(const LoadCache&) = delete;
    LoadCache& operator=(const LoadCache&) = delete;

private:
    platform::Connection& m_cn;
    int m_before = 0;
};

void dbMsg(const QString& proc, const QString& message)
{
    shell::Connections::DBMsgBox(proc, message, 14, QStringLiteral("Black"), QStringLiteral("White"));
}

void yieldOnce()
{
    QCoreApplication::processEvents();
}

// A load of this process is under way (read in the shut-down's signal handler).
std::atomic<bool> aLoadUnderWay{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// The run is ending (the shut-down stopped the work on the file): the load goes no further.
void endLoadWhenStopped()
{
    if (platform::Connection::userFileWorkStopped())
        throw platform::DbError(QStringLiteral("The load was stopped"));
}
} // namespace

bool Loader::anyLoadUnderWay()
{
    return aLoadUnderWay.load();
}

Loader::Loader(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(kLoaderName);
}

Loader& Loader::install(frmMain& window)
{
    Loader* l = of(window);
    if (!l)
        l = new Loader(window);
    window.openDBProc = [l](bool reasonIsRefresh) { l->openDB(reasonIsRefresh); };
    window.maybeDrawLineProc = [l] { l->maybeDrawLine(); };
    return *l;
}

Loader* Loader::of(frmMain& window)
{
    return window.findChild<Loader*>(kLoaderName, Qt::FindDirectChildrenOnly);
}

bool Loader::mainView() const
{
    return w.state.progMode != 4;
}

platform::TableName Loader::table() const
{
    return w.grid.linesTable();
}

int Loader::exec(const QString& proc, const QString& sql, const QVariantList& params)
{
    return w.connections.executeSQL(proc, sql, params);
}

void Loader::setStatus(const QString& text)
{
    if (w.lblStatus)
        w.lblStatus->setText(text);
    yieldOnce();
}

void Loader::awaitFileCheck()
{
    // The window stays alive while the check ends: a way out taken meanwhile stops it.
    if (w.state.cn)
        w.state.cn->awaitCheck([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

void Loader::error(const QString& text)
{
    awaitFileCheck();
    // What the load says of the file's own content refuses the file.
    noteLoadFailure(w, model::ExitStatus::Refused);
    showError(text);
}

void Loader::showError(const QString& text)
{
    m_errorShown = true;
    platform::msgBox(text, MsgButtons::OK, MsgIcon::Critical, platform::errorTitle, false, &w);
}

void Loader::startState()
{
    auto& g = w.grid;
    // No command runs on a file half loaded (a load yields to the event loop while it reads).
    w.setFileLoading(true);
    g.alreadyAsked = true;
    g.isLoaded = false;
    g.mustGoBack = false;
    g.enteredMainRow = -99;
    g.enteredMainCol = -99;
    g.mainRowSelStart = -1;
    g.mainRowSelEnd = -1;
    g.mainMouseReleased = false;
    g.cellStyleValue = 2;
}

void Loader::endState()
{
    auto& g = w.grid;
    w.setFileLoading(false);
    g.alreadyAsked = false;
    if (auto* t = w.findChild<QTimer*>(QStringLiteral("timerColWidth")))
        t->start();
}

QString Loader::badLinesCountSql(const platform::TableName& table)
{
    return QStringLiteral("SELECT count(*) FROM ") + table.sql() + kBadLineFilter;
}

OpenDBResult Loader::openDB(bool reasonIsRefresh)
{
    TracedProc p(QStringLiteral("openDB"));
    startState();
    p.log(QStringLiteral("reasonIsRefresh=") + (reasonIsRefresh ? "True" : "False"));
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));
    shell::Connections::DBMsgBox(p.name(), QStringLiteral("starting openDB"), 18, QStringLiteral("Blue"),
                          QStringLiteral("Yellow"));
    m_errorShown = false;
    w.grid.lastOpenDBFailure = model::ExitStatus::Done;
    // Before the first statement of this window's loads that changes the file, a copy of the
    // file as it was is written beside it; a read-only file is refused before that.
    const std::shared_ptr<platform::Connection> cn = w.state.cn;
    const QString filePath = w.state.currentFilePath;
    // A second copy that a first copy started for its request works on a file whose copy that
    // first copy has written before starting it: one run, one copy.
    const bool copiedByFirstCopy = w.state.progMode == 4 && !w.parentAnswerToken.isEmpty();
    if (cn && m_repairCopyPath.isEmpty() && !filePath.isEmpty() && !copiedByFirstCopy)
        cn->setBeforeFirstWrite([this] { prepareFirstRepair(); });
    OpenDBResult result;
    m_opening = !m_loadedOnce;
    m_loadedOnce = true;
    m_loading = true;
    aLoadUnderWay = true;
    try {
        try {
            result = run(reasonIsRefresh);
        } catch (const platform::DbError& e) {
            if (!platform::Connection::userFileWorkStopped())
                throw;
            // The run is ending (the shut-down signal, the window closed, Esc): the load stops
            // where it was, and nothing more is read, said or written.
            p.log(QStringLiteral("stopped: ") + e.message());
            if (w.msfgMain)
                w.msfgMain->setRedraw(true);
            result = OpenDBResult::Ended;
        }
        m_loading = false;
        aLoadUnderWay = false;
    } catch (const platform::DbError& e) {
        m_loading = false;
        aLoadUnderWay = false;
        // A failed statement: say what failed, leave no window disabled, and let the caller end
        // the run. A file that failed its check is refused as a damaged file is refused when it
        // is opened, whatever else failed meanwhile, and nothing more is written to it.
        std::optional<platform::DbError> checkFailure;
        try {
            awaitFileCheck();
        } catch (const platform::DbError& f) {
            checkFailure = f;
        }
        const QString reason = model::dbFailureForUser(p.name(), checkFailure ? *checkFailure : e);
        noteLoadFailure(w, statusOfFailedLoad(e, checkFailure));
        if (checkFailure) {
            m_errorShown = true;
            w.closeCn();
            w.state.currentFilePath.clear();
            shell::Connections::sayCannotOpen(filePath, checkFailure->failure());
        } else if (dynamic_cast<const RepairCopyError*>(&e))
            showError(QStringLiteral("לא ניתן לשמור עותק של הקובץ לפני תיקונו, ולכן הקובץ לא שונה:")
                  + QLatin1Char('\n') + writeFailureReason(filePath, reason));
        else if (e.whileWriting())
            showError(QStringLiteral("שגיאה בכתיבה לקובץ:") + QLatin1Char('\n')
                      + writeFailureReason(filePath, reason));
        else
            showError(QStringLiteral("שגיאה בקריאת הקובץ:") + QLatin1Char('\n') + reason);
        if (w.msfgMain)
            w.msfgMain->setRedraw(true);
        endState();
        result = w.grid.isLoaded ? OpenDBResult::LoadedWithError : OpenDBResult::Ended;
    }
    // A load that stopped early (no lines, the reset-line prompt closed) leaves no window busy
    // or disabled: the caller may go on with the window (a refresh) or end the run.
    if (result == OpenDBResult::Ended)
        endState();
    if (cn)
        cn->setBeforeFirstWrite({});
    // The work is over: the status corner says so instead of keeping the last step's text.
    if (w.lblStatus)
        w.lblStatus->setText(shell::status::ready);
    w.grid.lastOpenDBResult = result;
    return result;
}

// What one load keeps between its steps: the records read, the repairs they call for, the line
// order worked out in memory.
struct Loader::LinesPass {
    struct Deletion {
        QVariant id;
        QVariant kind;
    };
    // What the pass in line order needs of each record read.
    struct ReadRecord {
        qint64 id = 0;
        QDate date;
        int line = -1;      // its line in g.lines, in reading order; -1 for an unknown kind
        int unknown = -1;   // its entry in unknownKinds
        bool zee = false;
        bool coord0 = false;
        bool unsaved = false;
        bool blankReference = false;
    };
    static constexpr int spareLines = 10000;

    explicit LinesPass(const model::ClassificationModel& model)
        : cache(model), noColour(model.colorNames.isEmpty() ? QString() : model.colorNames.last())
    {
    }

    int count = 0;           // the lines the file said it had
    int previousLines = 0;   // the entries of the last load that may need emptying
    QVector<Deletion> deletions;
    QVariantList blankReferences;
    QVariantList unsavedMemos;
    model::ResetLinePlacement placement;
    bool new3Copy = false;
    model::RowTextCache cache;
    const QString noColour;
    detail::SharedTexts shared;
    std::vector<ReadRecord> records;
    QVector<Deletion> unknownKinds;
    model::LineOrderKeys orderKeys;
    // SQLite's sort is most of an ordered read: where the order can be told in memory the
    // records are read as they are stored and put in order here, else the query sorts them.
    bool inMemoryOrder = false;
    int kept = 0;   // the lines read so far (records of a known kind)
    model::Progress progress;
    QDate lastDate = emptyDate;
    bool lastDateValid = false;
    QByteArray lastDateText;   // the stored text of lastDate; lines come by date
    // Whether a line read has no valid date or amount (whatever its kind): only then is the file
    // asked which lines those are (checkLinesWithoutDateOrAmount).
    bool lineWithoutDateOrAmount = false;
    std::vector<int> order;   // the records in line order
    detail::ReloadedLineTexts reloadedTexts;
};

OpenDBResult Loader::run(bool reasonIsRefresh)
{
    if (readSettings() == Step::Stop)
        return OpenDBResult::Ended;
    setStatus(shell::status::readingLines);
    dbMsg(QStringLiteral("openDB"), QStringLiteral("reading lines"));
    if (mainView() && checkNoIpus() == Step::Stop)
        return OpenDBResult::Ended;
    const platform::BusyCursor busy;   // the lines and the grid of a large file take a while

    LinesPass pass(w.grid.classification);
    if (countLines(pass) == Step::Stop)
        return OpenDBResult::Ended;
    readRecords(pass);
    // The file's check ran while the lines were read: nothing read is said, handed on or
    // repaired before it has found the file sound.
    awaitFileCheck();
    endLoadWhenStopped();
    if (mainView() && pass.lineWithoutDateOrAmount && checkLinesWithoutDateOrAmount() == Step::Stop) {
        // The lines read are not shown while the second copy repairs the file; the load is done
        // again when it answers.
        w.grid.nLines = 0;
        w.msfgMain->setRows(1);
        return OpenDBResult::SecondCopyStarted;
    }
    putInLineOrder(pass);
    if (writeRepairs(pass) == Step::Stop)
        return OpenDBResult::Ended;
    if (w.grid.nLines == 0) {
        handleZeroLines();
        return OpenDBResult::Ended;
    }
    if (w.msfgMain->rows() != w.grid.nLines + 1)
        w.msfgMain->setRows(w.grid.nLines + 1);
    placeResetLine(pass);
    if (m_theRow == -1)
        m_theRow = 1;
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("theRow=") + QString::number(m_theRow));

    fillGrid();
    restorePosition(reasonIsRefresh);
    return m_errorShown ? OpenDBResult::LoadedWithError : OpenDBResult::Loaded;
}

Loader::Step Loader::readSettings()
{
    if (checkLineIds() == Step::Stop)
        return Step::Stop;
    w.handleAuto();
    readInvoiceCategs();
    readClassification();
    if (checkKindTable() == Step::Stop)
        return Step::Stop;
    checkBankNum();
    readDefaults();
    if (w.state.progMode == 4 && (w.newLineDialogType == 1 || w.newLineDialogType == 3))
        readIpusLineByQuery();
    return Step::Continue;
}

Loader::Step Loader::countLines(LinesPass& pass)
{
    auto& s = w.state;
    auto& g = w.grid;
    QString countQuery;
    linesQuery(&countQuery);
    const int count = s.cn->scalar(countQuery).toInt();
    if (afterLinesCountedProc)
        afterLinesCountedProc();
    const int previousNLines = g.nLines;   // the unsaved new line, when there was one, follows
    g.nLines = count;
    pass.count = count;
    dbMsg(QStringLiteral("openDB"), QStringLiteral("nLines=") + QString::number(count));
    if (count <= 0) {
        handleZeroLines();
        return Step::Stop;
    }
    // Entries are overwritten as the records are read, or made as they are read where the
    // array ends; the ones a shorter file leaves behind are emptied after the pass. The count
    // only sizes the arrays: another process may add lines before they are read, and the arrays
    // then grow with the records.
    pass.previousLines = std::min<int>(previousNLines + 1, g.lines.size());
    g.lines.reserve(count + LinesPass::spareLines);
    platform::prepareLargeFill(g.lines.constData(), size_t(count) * sizeof(lineRecord));
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("redim lines OK"));
    g.alternatingIndexes.fill(0, count + LinesPass::spareLines);
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("redim alternatingIndexes OK"));
    prepareGrid(count + 1);
    return Step::Continue;
}

void Loader::readRecords(LinesPass& pass)
{
    auto& s = w.state;
    auto& g = w.grid;
    m_theRow = -1;
    g.iRowAboveRed = -1;
    if (!mainView())
        g.balancingLineID = -1;
    pass.new3Copy = s.progMode == 4 && w.newLineDialogType == 3;
    m_storedAmountTexts.clear();
    pass.records.reserve(size_t(pass.count));
    platform::prepareLargeFill(pass.records.data(), size_t(pass.count) * sizeof(LinesPass::ReadRecord));
    pass.inMemoryOrder = canOrderLinesInMemory();
    // A long read lets the window repaint and shows how far it has come; meanwhile the lines read
    // so far are the loaded ones.
    auto readProgress = [&] {
        if (pass.count < kProgressLines)
            return model::Progress();
        return model::Progress(pass.count, [this, &g, &pass](int percent) {
            g.nLines = pass.kept;
            setStatus(shell::status::readingLinesDone(percent));
            // A test may hold the read here, the window alive, until it lets it go on or the
            // run is ending.
            shell::waitAtGate(QStringLiteral("lines"), [] { return platform::Connection::userFileWorkStopped(); });
            endLoadWhenStopped();
        }, kProgressLines);
    };
    pass.progress = readProgress();
    const auto read = [this, &pass](const platform::StatementRow& r) { return readRecord(pass, r); };
    if (pass.inMemoryOrder) {
        pass.reloadedTexts.keep(g.lines, m_linePlacesById);
        pass.orderKeys.reserve(pass.count);
        s.cn->forEachRow(linesQuery(nullptr, false), {}, read);
    }
    if (!pass.inMemoryOrder) {
        // The query sorts the lines (also when a record's place could not be told in memory:
        // they are read again, in order).
        pass.reloadedTexts.forget();
        pass.records.clear();
        pass.unknownKinds.clear();
        m_storedAmountTexts.clear();
        pass.kept = 0;
        pass.progress = readProgress();
        LoadCache loadCache(*s.cn);
        s.cn->forEachRow(linesQuery(nullptr), {}, read);
    }
    pass.reloadedTexts.forget();
    pass.progress.finish();
}

bool Loader::readRecord(LinesPass& pass, const platform::StatementRow& r)
{
    using Type = platform::StatementRow::Type;
    auto& g = w.grid;
    if (pass.inMemoryOrder && !pass.orderKeys.add(r, 0, 1, 2, 4, 5, 6)) {
        pass.inMemoryOrder = false;
        return false;
    }
    LinesPass::ReadRecord rec;
    const qint64 id = r.integer(0);   // every id is a whole number (checkLineIds)
    rec.id = id;
    const bool memoIsNull = r.isNull(9);
    QString memo = memoIsNull ? QString() : pass.shared.of(r, 9);
    rec.unsaved = !memoIsNull && model::hasUnsavedPrefix(memo);
    if (r.type(2) != Type::Text) {
        pass.lastDate = emptyDate;
        pass.lastDateValid = false;
        pass.lastDateText.clear();
    } else if (const QByteArrayView t = r.utf8(2); t != pass.lastDateText || pass.lastDateText.isNull()) {
        const QDate d = r.storedDate(2);
        pass.lastDateValid = d.isValid();
        pass.lastDate = d.isValid() ? d : emptyDate;
        pass.lastDateText = t.toByteArray();
        if (pass.lastDateText.isNull())
            pass.lastDateText = QByteArray("");
    }
    const QDate date = pass.lastDate;
    rec.date = date;
    const bool zeeText = r.type(8) == Type::Text;
    rec.zee = zeeText && r.utf8(8) == QByteArrayView(kZeeUtf8);
    rec.coord0 = zeeText && r.utf8(8) == QByteArrayView("coord0");

    const std::optional<qint64> in = r.storedAgorot(5), out = r.storedAgorot(6);
    if (!pass.lastDateValid || !in || !out)
        pass.lineWithoutDateOrAmount = true;

    const QString kind = r.isNull(1) ? QString() : pass.shared.of(r, 1);
    if (r.isNull(1) || !pass.cache.isCategory(kind)) {
        rec.unknown = int(pass.unknownKinds.size());
        pass.unknownKinds.push_back({r.value(0), r.value(1)});
        pass.records.push_back(rec);
        return true;
    }

    if (pass.kept >= g.lines.size())
        g.lines.emplace_back();
    // Every field is written: the record of an earlier load is overwritten in place.
    lineRecord& L = g.lines[pass.kept];
    rec.line = pass.kept;
    L.isPainted = false;
    L.id = id;
    L.kind = kind;
    L.Date = date;
    pass.reloadedTexts.moveTo(id);
    L.confirm = pass.reloadedTexts.confirm(r, 3);
    if (L.confirm.isEmpty()) {
        rec.blankReference = true;
        L.confirm = QStringLiteral(" ");
    }
    L.detail = pass.reloadedTexts.detail(r, 4);
    L.In = model::reallyConvNum(model::fromAgorot(in.value_or(0)), w.state.convFactor);
    L.out = model::reallyConvNum(model::fromAgorot(out.value_or(0)), w.state.convFactor);
    L.inIsNoNumber = pass.new3Copy && !in && !r.isNull(5);
    L.outIsNoNumber = pass.new3Copy && !out && !r.isNull(6);
    if (L.inIsNoNumber || L.outIsNoNumber) {
        // What is stored there; bytes as the SQL literal that spells them.
        auto stored = [&r](int f, bool isNumber) -> QString {
            if (isNumber || r.isNull(f))
                return QString();
            if (r.type(f) == Type::Blob)
                return QStringLiteral("X'") + QString::fromLatin1(r.value(f).toByteArray().toHex().toUpper())
                       + QLatin1Char('\'');
            // a stored number beyond the largest amount: its figure, as the grid writes figures
            if (r.type(f) == Type::Float || r.type(f) == Type::Integer)
                if (const QString figure = model::beyondAmountText(r.value(f).toDouble()); !figure.isEmpty())
                    return figure;
            return r.text(f);
        };
        m_storedAmountTexts.insert(id, {stored(5, in.has_value()), stored(6, out.has_value())});
    }
    L.Type = r.isNull(7) ? QString() : pass.cache.typeName(r.toInt(7));
    L.balance = 0;
    L.Memo = memoIsNull ? pass.noColour : rec.unsaved ? pass.shared.of(model::stripUnsavedPrefix(memo)) : memo;
    L.isTzefi = r.type(11) == Type::Integer ? r.integer(11) != 0
                                            : !r.isNull(11) && r.value(11).toLongLong() != 0;
    L.relate = qint16(r.toInt(10));
    pass.records.push_back(rec);
    ++pass.kept;
    pass.progress.step(qint64(pass.records.size()));
    return true;
}

void Loader::putInLineOrder(LinesPass& pass)
{
    auto& s = w.state;
    auto& g = w.grid;
    if (pass.inMemoryOrder) {
        pass.order = pass.orderKeys.order();
        pass.orderKeys.clear();
    } else {
        pass.order.resize(pass.records.size());
        std::iota(pass.order.begin(), pass.order.end(), 0);
    }

    // The line to return to and the marked lines, by the ids their texts name.
    qint64 theId = lineRecord::idNamed(g.theID);
    QSet<qint64> markedBefore;
    if (g.copyOfPaintedIDs)
        for (const QString& marked : std::as_const(*g.copyOfPaintedIDs))
            markedBefore.insert(lineRecord::idNamed(marked));

    std::vector<int> lineRead;   // for each line in line order, its line in reading order
    lineRead.reserve(size_t(pass.kept));
    QDate firstDate;             // of the first line
    int i = 0;
    for (const int k : pass.order) {
        const LinesPass::ReadRecord& rec = pass.records[size_t(k)];
        if (g.copyOfPaintedIDs && markedBefore.contains(rec.id)) {
            g.theID = QString::number(rec.id);
            theId = rec.id;
            g.theOffset = 0;
            g.copyOfPaintedIDs.reset();
        }
        if (rec.id == theId)
            m_theRow = i + 1;
        if (rec.unsaved) {
            m_theRow = i + 1;
            pass.unsavedMemos << QVariant(qlonglong(rec.id));
        }
        if (s.progMode == 4 && w.newLineDialogType == 2)
            s.targetDate = rec.date;
        if (!mainView() && rec.coord0)
            g.balancingLineID = rec.id;
        if (mainView()) {
            if (pass.placement.onRecord(rec.date, rec.zee, rec.zee ? QString::number(rec.id) : QString(), i)) {
                platform::msgBox(QStringLiteral("more than one line with zee in database"),
                                 MsgButtons::OK, MsgIcon::None, QStringLiteral("דונמר"), false, &w);
                dbMsg(QStringLiteral("openDB"), QStringLiteral("more than one line with zee in database"));
            }
            if (rec.zee && s.progMode == 6)
                g.iBankRowAboveRed = int((i > 0 ? firstDate : rec.date).daysTo(pass.placement.ipusDate())) + 1;
        }
        if (rec.line < 0) {
            model::writeLog(QStringLiteral("openDB"), QStringLiteral("invalid or no kind in database"));
            if (!pass.new3Copy)
                pass.deletions.push_back(pass.unknownKinds[rec.unknown]);
            continue;
        }
        if (rec.blankReference)
            pass.blankReferences << QVariant(qlonglong(rec.id));
        if (i == 0)
            firstDate = rec.date;
        lineRead.push_back(rec.line);
        ++i;
    }
    pass.records = {};
    // Read unordered, the lines came by ascending id: their places, in that order, for the next
    // load.
    m_linePlacesById.clear();
    if (pass.inMemoryOrder) {
        m_linePlacesById.resize(lineRead.size());
        for (size_t place = 0; place < lineRead.size(); ++place)
            m_linePlacesById[size_t(lineRead[place])] = int(place);
    }
    // The lines are moved to their places in line order, one cycle of the permutation at a time.
    std::vector<bool> placed(lineRead.size());
    for (size_t start = 0; start < lineRead.size(); ++start) {
        if (placed[start] || lineRead[start] == int(start))
            continue;
        lineRecord held = std::move(g.lines[qsizetype(start)]);
        size_t to = start;
        for (;;) {
            placed[to] = true;
            const size_t from = size_t(lineRead[to]);
            if (from == start) {
                g.lines[qsizetype(to)] = std::move(held);
                break;
            }
            g.lines[qsizetype(to)] = std::move(g.lines[qsizetype(from)]);
            to = from;
        }
    }
    g.nLines = i;
    for (int j = i; j < pass.previousLines; ++j)
        g.lines[j] = lineRecord();
    if (g.lines.size() < i + LinesPass::spareLines) {
        g.lines.resize(i + LinesPass::spareLines);
        g.alternatingIndexes.resize(g.lines.size());
    }
}

Loader::Step Loader::writeRepairs(const LinesPass& pass)
{
    const platform::TableName T = table();
    if (!pass.deletions.isEmpty() && w.grid.nLines == 0) {
        // No line has a kind of the kind table: the table is damaged, not the lines.
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("no line has a valid kind"));
        error(QStringLiteral("לאף שורה בקובץ אין סיווג חוקי, כנראה שטבלת הסיווגים פגומה.")
              + QLatin1Char('\n') + QStringLiteral("לא נמחקה אף שורה והקובץ לא תוקן."));
        return Step::Stop;
    }
    for (const LinesPass::Deletion& d : pass.deletions)
        platform::msgBox(model::unknownKindMessage(model::FormatKind(d.kind.toString())), MsgButtons::OK,
                         MsgIcon::Exclamation, model::unknownKindTitle, true, &w);
    if (pass.deletions.isEmpty() && pass.blankReferences.isEmpty() && pass.unsavedMemos.isEmpty())
        return Step::Continue;
    platform::Connection::Transaction tx(*w.state.cn);
    for (const LinesPass::Deletion& d : pass.deletions) {
        if (d.kind.isNull())
            exec(QStringLiteral("openDB"), QStringLiteral("DELETE FROM ") + T.sql() + " WHERE id = ?", {d.id});
        else
            exec(QStringLiteral("openDB"), QStringLiteral("DELETE FROM ") + T.sql() + " WHERE id = ? AND kind = ?",
                 {d.id, d.kind});
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("line was deleted"));
    }
    for (const QVariant& id : pass.blankReferences)
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set confirm = ' ' WHERE id = ?", {id});
    for (const QVariant& id : pass.unsavedMemos)
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set [memo] = substr([memo],9) WHERE id = ?",
             {id});
    tx.commit();
    return Step::Continue;
}

void Loader::placeResetLine(LinesPass& pass)
{
    auto& s = w.state;
    auto& g = w.grid;
    const platform::TableName T = table();
    m_zeeFound = pass.placement.zeeFound();
    if (!mainView())
        return;
    model::ResetLinePlacement& placement = pass.placement;
    const int row = placement.finish(g.nLines);
    if (row > 0) {
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("setting iRowAboveRed to ") + QString::number(row));
        g.iRowAboveRed = row;
        g.ipusID = g.lines[row - 1].idText();
        s.ipusDate = g.lines[row - 1].Date;
        dbMsg(QStringLiteral("openDB"), QStringLiteral("putting ZEE_STRING"));
    }
    // Every marker is cleared and exactly one is set, together; a file whose only marker
    // already sits on that line is not written.
    if (row > 0 && (placement.extraMarkers() > 0 || placement.idWithFoundZee() != g.ipusID)) {
        platform::Connection::Transaction tx(*s.cn);
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set zee = ' ' WHERE zee = ?", {model::ZEE_STRING});
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set zee = ? WHERE id = ?",
             {model::ZEE_STRING, g.ipusID.toLongLong()});
        tx.commit();
    }
}

// ---- phases before the lines ------------------------------------------------------------

void Loader::readInvoiceCategs()
{
    TracedProc p(QStringLiteral("readInvoiceCategs"));
    auto& cn = *w.state.cn;
    if (cn.tableExists(QStringLiteral("invoiceCategs"))) {
        p.log(QStringLiteral("gonna read invoiceCategs"));
        const auto row = cn.queryOne(QStringLiteral("SELECT * FROM invoiceCategs"));
        p.log(QStringLiteral("done reading invoiceCategs"));
        if (row) {
            w.state.theInvoiceCategs = row->text(QStringLiteral("detail")).trimmed();
            p.log(QStringLiteral("theInvoiceCategs=") + w.state.theInvoiceCategs);
            return;
        }
        // A table without its record: give it the one record it should have.
        p.log(QStringLiteral("invoiceCategs has no record"));
        cn.execute(QStringLiteral("INSERT INTO invoiceCategs (detail) VALUES (' ')"));
        return;
    }
    // The table is made like the lines table, so it carries the fields of a line; it gets one
    // record whose detail is one blank, also when the lines table is empty.
    p.log(QStringLiteral("going to execute SELECT MAX(id) FROM dunmar"));
    const QVariant maxId = cn.scalar(QStringLiteral("SELECT MAX(id) FROM dunmar"));
    p.log(QStringLiteral("maxID=") + maxId.toString());
    platform::Connection::Transaction tx(cn);
    if (maxId.isNull()) {
        cn.copyTable(QStringLiteral("dunmar"), QStringLiteral("invoiceCategs"), QStringLiteral("0"));
        cn.execute(QStringLiteral("INSERT INTO invoiceCategs (detail) VALUES (' ')"));
    } else {
        cn.copyTable(QStringLiteral("dunmar"), QStringLiteral("invoiceCategs"),
                     QStringLiteral("[id]=?"), {maxId});
        cn.execute(QStringLiteral("UPDATE invoiceCategs set detail=' '"));
    }
    tx.commit();
}

void Loader::readClassification()
{
    auto& s = w.state;
    auto& g = w.grid;
    if (g.classification.colorNames.isEmpty())
        initializeColors(g.classification);

    setStatus(shell::status::readingKinds);
    dbMsg(QStringLiteral("openDB"), QStringLiteral("reading categories"));
    readKinds(*s.cn, g.classification);
    s.nCategories = g.classification.nCategories();

    setStatus(shell::status::readingTypes);
    dbMsg(QStringLiteral("openDB"), QStringLiteral("reading types"));
    readTypes(*s.cn, g.classification, &s.defaultInType, &s.defaultOutType);
    s.nTypes = g.classification.nTypes();
    s.nColors = g.classification.nColors();
    s.nJumps = g.classification.nJumps();
    if (s.nTypes > 0)
        s.hasTypeCategories = true;
    else
        error(QStringLiteral("error: no types"));
}

void Loader::checkBankNum()
{
    TracedProc p(QStringLiteral("checkBankNum"));
    try {
        p.log(QStringLiteral("going to try to get iBank"));
        const QVariant v = w.state.cn->scalar(QStringLiteral("SELECT iBank FROM Defaults"));
        p.log(QStringLiteral("got iBank"));
        if (w.mnuMoveDates)
            w.mnuMoveDates->setVisible(!v.isNull() && v.toInt() == 99);
    } catch (const platform::DbError&) {
        p.log(QStringLiteral("failed"));
    }
}

void Loader::readDefaults()
{
    auto& s = w.state;
    dbMsg(QStringLiteral("openDB"), QStringLiteral("going to read Defaults"));
    const auto row = s.cn->queryOne(QStringLiteral("SELECT * FROM Defaults"));
    s.nDays = 90;
    if (!row) {
        // A settings table without its record: no credit line, the default days.
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("Defaults has no record"));
        s.theCredit = 0;
        return;
    }
    s.theCredit = row->number(QStringLiteral("Credit"));
    for (const QString& name : row->names()) {
        if (name.compare(QLatin1String("NDays"), Qt::CaseInsensitive) == 0) {
            const QVariant v = row->value(name);
            if (!v.isNull()) {
                s.nDays = qint16(v.toInt());
                model::writeLog(QStringLiteral("openDB"),
                                  QStringLiteral("have set nDays to ") + QString::number(s.nDays));
            }
            break;
        }
    }
}

Loader::Step Loader::checkLineIds()
{
    const QString refusal = lineIdsRefusal(*w.state.cn, table());
    if (refusal.isEmpty())
        return Step::Continue;
    error(refusal);
    // Nothing more is done to a refused file: the end of the run does not tidy it either.
    w.closeCn();
    w.state.currentFilePath.clear();
    return Step::Stop;
}

Loader::Step Loader::checkKindTable()
{
    if (w.grid.classification.nCategories() > 0)
        return Step::Continue;
    // Without kinds every line would be deleted as a line with an unknown kind.
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("the kind table is empty"));
    error(QStringLiteral("טבלת הסיווגים בקובץ ריקה.") + QLatin1Char('\n')
          + QStringLiteral("לא נמחקה אף שורה והקובץ לא תוקן."));
    return Step::Stop;
}

void Loader::readIpusLineByQuery()
{
    auto& s = w.state;
    const auto rows = s.cn->query(QStringLiteral("SELECT id,date FROM ") + table().sql() + " WHERE zee=?",
                                  {model::ZEE_STRING});
    awaitFileCheck();
    if (rows.size() != 1)
        platform::msgBox(QStringLiteral("number of ipus lines in DB is ") + QString::number(rows.size()),
                         MsgButtons::OK, MsgIcon::None, QStringLiteral("דונמר"), false, &w);
    if (rows.isEmpty()) {
        // No reset line at all: nothing to take; the second copy goes on without one.
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("no ipus line in this copy"));
        w.grid.ipusID.clear();
        return;
    }
    w.grid.ipusID = rows.first().value(0).toString();
    s.ipusDate = model::lineDateFromField(rows.first().value(1));
}

bool Loader::canOrderLinesInMemory() const
{
    // The whole table, each line once, by a row number, its texts in UTF-8 compared byte by
    // byte: the order worked out in memory is the query's, ties included.
    auto& cn = *w.state.cn;
    const platform::TableName T = table();
    if (w.state.progMode == 4 || !cn.isRowNumber(T, QStringLiteral("id"))
        || cn.scalar(QStringLiteral("PRAGMA encoding")).toString() != QLatin1String("UTF-8"))
        return false;
    for (const char* column : {"date", "detail", "in", "out"})
        if (cn.columnCollation(T, QLatin1String(column)).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

QString Loader::linesQuery(QString* countQuery, bool ordered) const
{
    const platform::TableName T = table();
    QString filter;
    if (w.state.progMode == 4) {
        if (w.newLineDialogType == 3)
            filter = kBadLineFilter;
        else
            filter = QStringLiteral(" WHERE substr(zee,1,5)='coord'");
    }
    if (countQuery)
        *countQuery = QStringLiteral("SELECT count(*) FROM ") + T.sql() + filter;
    const QString lines = QStringLiteral("SELECT ") + T.sql() + kLineFields + T.sql() + filter;
    return ordered ? lines + QStringLiteral(" ORDER BY ") + model::lineOrder(T) : lines;
}

Loader::Step Loader::checkNoIpus()
{
    TracedProc p(QStringLiteral("checkNoIpus"));
    auto& s = w.state;
    const platform::TableName T = table();
    p.log(QStringLiteral("gonna check for ipus line"));
    // Only whether a marker exists matters here; further markers are cleared by the load.
    const int markers = s.cn->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + T.sql()
                                         + " WHERE zee=?)",
                                     {model::ZEE_STRING})
                            .toInt();
    p.log(QStringLiteral("rs.RecordCount=") + QString::number(markers));
    if (markers >= 1)
        return Step::Continue;
    // Without a dated line neither answer could mark a line: the load goes on without a marker
    // (a file without lines then ends with "אין תנועות", undated lines go to a second copy).
    const bool dated = s.cn->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + T.sql() + " WHERE "
                                    + model::datedLine + ")")
                           .toInt()
                       != 0;
    if (!dated) {
        p.log(QStringLiteral("no dated line: no reset line to set"));
        return Step::Continue;
    }

    awaitFileCheck();
    s.noIpusAnswer.clear();
    s.noIpusAnswer = noIpusPromptProc ? noIpusPromptProc() : frmNoIpus::ask(&w);
    const QString answer = s.noIpusAnswer;
    if (answer.isEmpty()) {
        p.log(QStringLiteral("the prompt was closed"));
        return Step::Stop;
    }
    const QString order = QStringLiteral(" ORDER BY ") + model::lineOrder(T);
    if (answer == QLatin1String("*")) {
        const auto row = s.cn->queryOne(QStringLiteral("SELECT ") + T.sql() + ".id FROM " + T.sql()
                                        + " WHERE " + model::datedLine + order);
        if (!row) {
            error(QStringLiteral("לא נמצאה שורה עם תאריך תקין לסימון שורת האיפוס"));
            return Step::Continue;
        }
        markChosenLine(row->value(0));
        return Step::Continue;
    }

    const QDate typed = model::parseCellDate(answer);
    s.ipusDate = typed;
    QVariant chosenId;
    QDate chosenDate;
    if (const auto last = s.cn->queryOne(QStringLiteral("SELECT ") + T.sql() + ".id,[date] FROM " + T.sql()
                                             + " WHERE " + model::datedOnOrBefore + " ORDER BY "
                                             + model::lineOrderReversed(T) + " LIMIT 1",
                                         {model::dateForSql(typed)})) {
        chosenId = last->value(0);
        chosenDate = model::lineDateFromField(last->value(1));
    }
    if (chosenId.isValid()) {
        if (chosenDate < typed) {
            platform::msgBox(QStringLiteral("תאריך האיפוס נקבע ל-") + model::shortDateText(chosenDate) + ","
                                 + '\n' + QStringLiteral("מכיוון שאין שורות בתאריך ")
                                 + model::shortDateText(typed),
                             MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("תאריך איפוס"), true, &w);
            s.ipusDate = chosenDate;
        }
        markChosenLine(chosenId);
        return Step::Continue;
    }
    // Every line is later than the typed date: the first line of the earliest date.
    const QVariant minDate =
        s.cn->scalar(QStringLiteral("SELECT min([date]) FROM ") + T.sql() + " WHERE " + model::datedLine);
    if (minDate.isNull()) {
        error(QStringLiteral("לא נמצאה שורה עם תאריך תקין לסימון שורת האיפוס"));
        return Step::Continue;
    }
    s.ipusDate = model::lineDateFromField(minDate);
    const auto first = s.cn->queryOne(QStringLiteral("SELECT ") + T.sql() + ".id,[date] FROM " + T.sql()
                                          + " WHERE [date]=?" + order,
                                      {minDate});
    if (!first) {
        error(QStringLiteral("לא נמצאה שורה עם תאריך תקין לסימון שורת האיפוס"));
        return Step::Continue;
    }
    platform::msgBox(QStringLiteral("תאריך האיפוס נקבע ל-") + model::shortDateText(s.ipusDate) + "," + '\n'
                         + QStringLiteral("מכיוון שהשורה הראשונה היא מתאריך זה"),
                     MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("תאריך איפוס"), true, &w);
    markChosenLine(first->value(0));
    return Step::Continue;
}

bool Loader::markChosenLine(const QVariant& id)
{
    exec(QStringLiteral("checkNoIpus"), QStringLiteral("UPDATE ") + table().sql() + " set zee = ? WHERE id = ?",
         {model::ZEE_STRING, id.toLongLong()});
    return true;
}

Loader::Step Loader::checkLinesWithoutDateOrAmount()
{
    TracedProc p(QStringLiteral("openDB"));
    p.log(QStringLiteral("gonna check for lines with a valid kind but without a valid date,in or out"));
    auto& cn = *w.state.cn;
    if (cn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + table().sql() + kBadLineFilter
                  + QStringLiteral(")"))
            .toInt()
        == 0)
        return Step::Continue;
    const int bad = cn.scalar(badLinesCountSql(table())).toInt();
    p.log(QStringLiteral("lines without a valid date or amount: ") + QString::number(bad));
    // The second copy changes the file: the run's copy is written before it starts, so neither
    // process writes before there is one.
    prepareFirstRepair();
    if (w.messages)
        w.messages->setCaption(QStringLiteral("dunmar messages"));
    if (w.timerCoordinationMessageChecker)
        w.timerCoordinationMessageChecker->start();
    w.setEnabled(false);
    w.newLineDialogType = 3;
    if (w.msfgMain)
        w.msfgMain->hide();
    openNewDialog(QStringLiteral("3"));
    return Step::Stop;
}

void Loader::prepareFirstRepair()
{
    awaitFileCheck();
    if (!m_repairCopyPath.isEmpty() || w.state.currentFilePath.isEmpty() || !w.state.cn)
        return;
    m_repairCopyPath = startup::prepareFirstRepair(w.state.currentFilePath);
}

void Loader::openNewDialog(const QString& type)
{
    model::writeLog(QStringLiteral("openNewDialog"), QStringLiteral("type=") + type);
    lastOpenNewDialogType = type;
    if (openNewDialogProc)
        openNewDialogProc(type);
}

void Loader::handleZeroLines()
{
    TracedProc p(QStringLiteral("handleZeroLines"));
    awaitFileCheck();
    if (!(w.state.progMode == 4 && w.newLineDialogType == 2))
        platform::msgBox(QStringLiteral("אין תנועות"), MsgButtons::OK, MsgIcon::Exclamation,
                         QStringLiteral("דונמר מזומנים"), false, &w);
}

// ---- the grid ---------------------------------------------------------------------------

int Loader::clipRowNum(int row) const
{
    return model::clipRow(row, w.msfgMain->rows());
}

int Loader::getLineIndexByID(const QString& id) const
{
    const qint64 n = lineRecord::idNamed(id);
    if (n == lineRecord::noId)
        return -1;
    for (int i = 0; i < w.grid.nLines; ++i)
        if (w.grid.lines[i].id == n)
            return i;
    return -1;
}

void Loader::initMainGrid()
{
    TracedProc p(QStringLiteral("initMainGrid"));
    auto* grid = w.msfgMain;
    const int headerBack = platform::fromQColor(model::display::headerBackColor);
    const int white = platform::rgb(255, 255, 255);
    for (int c = grid->fixedCols(); c < grid->cols(); ++c) {
        grid->setTextMatrix(0, c, model::mainHeading(c, w.state.progMode));
        grid->setCellBackColor(0, c, headerBack);
        grid->setCellForeColor(0, c, white);
    }
}

void Loader::prepareGrid(int rows)
{
    auto* grid = w.msfgMain;
    // Every cell of the data rows is written again by the fill, so the cells are cleared by
    // overwriting them rather than by emptying the grid first.
    grid->setRedraw(false);
    grid->setCols(model::mainGridCols(w.state.progMode));
    grid->setRows(rows);
    grid->setFixedRows(1);
    grid->setFixedCols(model::FixedCols);
    initMainGrid();
    w.grid.isLoaded = false;
    grid->setColAlignment(model::colMark, platform::flexAlignCenterCenter);
    for (int c = 2; c < grid->cols(); ++c)
        grid->setColAlignment(c, platform::flexAlignRightTop);
    if (!m_frameLine) {
        m_frameLine = w.findChild<QFrame*>(QStringLiteral("frameLine"));
        if (!m_frameLine) {
            m_frameLine = new QFrame(grid->parentWidget());
            m_frameLine->setObjectName(QStringLiteral("frameLine"));
            m_frameLine->setStyleSheet(QStringLiteral("background-color: rgb(255,0,0); border: none;"));
            m_frameLine->hide();
        }
    }
    if (w.state.progMode == 4)
        m_frameLine->raise();
    grid->lower();
}

void Loader::fillGrid()
{
    auto& s = w.state;
    auto& g = w.grid;
    auto* grid = w.msfgMain;
    dbMsg(QStringLiteral("openDB"), QStringLiteral("updating display"));
    setStatus(shell::status::updatingDisplay);

    model::fillDayShades(g.lines, g.nLines, g.alternatingIndexes);
    model::fillRunningBalances(g.lines, g.nLines);
    const bool anyPainted = g.paintedIDs && !g.paintedIDs->isEmpty();
    for (int i = 0; i < g.nLines; ++i) {
        lineRecord& L = g.lines[i];
        grid->setRowHeight(i + 1, model::rowHeightTwips);
        L.isPainted = anyPainted && g.paintedIDs->contains(L.idText());
    }
    // A row's cells are made from its line when the row is first shown or touched: the texts of
    // the rows nobody looks at are never made.
    model::MainRowContext ctx;
    ctx.progMode = s.progMode;
    ctx.balancingLineID = g.balancingLineID;
    ctx.theCredit = s.theCredit;
    const int fixedBack = grid->backColorFixed();
    auto cache = std::make_shared<model::RowTextCache>(g.classification);
    frmMain* window = &w;
    // The second copy shows an amount that is no number as it is stored, in a cell marked as
    // such (mainRowCells), and says above the lines what the mark means: OK replaces it with 0.
    if (s.progMode == 4 && w.newLineDialogType == 3) {
        const QString note = QLatin1Char(' ') + kNoNumberAmountsNote;
        QString caption = w.lblNewLines->text();
        caption.remove(note);
        w.lblNewLines->setText(m_storedAmountTexts.isEmpty() ? caption : caption + note);
    }
    auto storedTexts = std::make_shared<const QHash<qint64, StoredAmountTexts>>(m_storedAmountTexts);
    // The texts of a line's row as the grid shows them: the row maker writes them, and a reader
    // of rows not made yet gets them without making the row.
    const auto lineTexts = [cache, ctx, storedTexts](const lineRecord& L) {
        model::MainRowTextArray texts = mainRowTexts(L, L.balance, *cache, ctx);
        if (const auto it = storedTexts->constFind(L.id); it != storedTexts->cend()) {
            if (!it->in.isNull())
                texts[size_t(model::colIn - model::colMark)] = it->in;
            if (!it->out.isNull())
                texts[size_t(model::colOut - model::colMark)] = it->out;
        }
        return texts;
    };
    auto makeRow = [window, cache, ctx, fixedBack, lineTexts](platform::FlexGridModel& m,
                                                              int r) mutable {
        const auto& g = window->grid;
        const int i = r - 1;
        if (i >= g.nLines || i >= g.lines.size())
            return;
        const lineRecord& L = g.lines[i];
        m.setBackColor(r, 0, fixedBack);
        m.setBold(r, 0, true);
        ctx.shade = i < g.alternatingIndexes.size() ? g.alternatingIndexes[i] : 0;
        ctx.isPainted = L.isPainted;
        const model::MainRowCellArray cells = mainRowLook(L, L.balance, *cache, ctx);
        const model::MainRowTextArray texts = lineTexts(L);
        const int lastCol = std::min<int>(m.cols() - 1, model::colMark + int(cells.size()) - 1);
        for (int c = model::colMark; c <= lastCol; ++c) {
            const model::GridCell& cell = cells[size_t(c - model::colMark)];
            if (c != model::colMark)
                m.setText(r, c, texts[size_t(c - model::colMark)]);
            m.setBackColor(r, c, cell.back.isValid() ? platform::fromQColor(cell.back) : 0);
            m.setForeColor(r, c, cell.fore.isValid() ? platform::fromQColor(cell.fore) : 0);
            m.setBold(r, c, cell.bold);
        }
    };
    // What makeRow writes into the columns asked for (the grid's columns only).
    auto rowTexts = [window, lineTexts](int r, int firstCol, int lastCol) {
        const auto& g = window->grid;
        const int i = r - 1;
        const bool hasLine = i < g.nLines && i < g.lines.size();
        const model::MainRowTextArray texts =
            hasLine ? lineTexts(g.lines[i]) : model::MainRowTextArray{};
        QStringList shown;
        shown.reserve(std::max(0, lastCol - firstCol + 1));
        for (int c = firstCol; c <= lastCol; ++c)
            shown << (c > model::colMark && c <= model::colBalance
                          ? texts[size_t(c - model::colMark)]
                          : QString());
        return shown;
    };
    grid->setRowMaker(1, g.nLines, std::move(makeRow), std::move(rowTexts));
    dbMsg(QStringLiteral("openDB"), QStringLiteral("finished updating display"));
    if (mainView() && !m_zeeFound) {
        m_errorShown = true;
        platform::msgBox(QStringLiteral("no line with zee found"), MsgButtons::OK, MsgIcon::None,
                         QStringLiteral("דונמר"), false, &w);
        dbMsg(QStringLiteral("openDB"), QStringLiteral("no line with zee found"));
    }

    if (g.balancesMatched && togglePaintProc) {
        g.suspendMainRedraw = true;
        g.allowPaintAboveRed = true;
        g.suspendSummaryLabels = true;
        for (int r = 1; r <= g.iRowAboveRed; ++r) {
            grid->setRow(r);
            togglePaintProc(true);
        }
        // On the working copy the lines of every link made so far are coordinated too.
        if (g.tableName != QLatin1String("dunmar")) {
            g.searchAllLines = true;
            for (const model::RowLink& link : g.rowLinks)
                for (qint64 id : link.lineIds) {
                    const int i = w.getLineIndexByID(id);
                    if (i >= 0 && !g.lines[i].isPainted) {
                        grid->setRow(i + 1);
                        togglePaintProc(true);
                    }
                }
            g.searchAllLines = false;
        }
        g.suspendSummaryLabels = false;
        if (refreshMainSummaryLabelsProc)
            refreshMainSummaryLabelsProc();
        g.allowPaintAboveRed = false;
        g.suspendMainRedraw = false;
    }
    grid->refresh();
    grid->setRedraw(true);
}

void Loader::restorePosition(bool reasonIsRefresh)
{
    auto& s = w.state;
    auto& g = w.grid;
    auto* grid = w.msfgMain;
    // The load made the grid's columns anew: they get the layout's widths (and the column-width
    // snapshot its values) before the position is set and the column-width timer starts.
    w.callForm_Resize();
    dbMsg(QStringLiteral("openDB"),
          QStringLiteral("reasonIsRefresh=") + (reasonIsRefresh ? "True" : "False"));
    if (reasonIsRefresh) {
        if (g.paintedIDs && togglePaintProc) {
            g.allowPaintAboveRed = true;
            g.searchAllLines = true;
            const QSet<QString> ids = *g.paintedIDs;
            for (const QString& id : ids) {
                const int r = getLineIndexByID(id) + 1;
                if (r >= 1 && r <= g.iRowAboveRed) {
                    grid->setRow(r);
                    togglePaintProc(false);
                }
            }
            g.allowPaintAboveRed = false;
            g.searchAllLines = false;
        }
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("theRow=") + QString::number(m_theRow));
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("theOffset=") + QString::number(g.theOffset));
        grid->setTopRow(clipRowNum(m_theRow - g.theOffset));
        grid->setRow(clipRowNum(m_theRow));
        yieldOnce();
    } else {
        if (mainView() && !grid->rowIsVisible(clipRowNum(g.iRowAboveRed)))
            grid->setTopRow(clipRowNum(g.iRowAboveRed));
        grid->setRow(clipRowNum(grid->topRow()));
    }

    g.isLoaded = true;
    grid->setCol(model::colKind);
    w.call_msfgMainEnterCell();
    maybeDrawLine();
    if (s.progMode == 6 && !reasonIsRefresh) {
        g.suspendRowMatching = true;
        w.maybeDrawBankLine();
        g.suspendRowMatching = false;
    }
    g.isThereNewLine = false;
    if (reasonIsRefresh && w.picChart && w.picChart->isVisible() && scrollChartProc && w.HScrollChart)
        scrollChartProc(0, true);
    endState();
}

void Loader::maybeDrawLine()
{
    TracedProc p(QStringLiteral("maybeDrawLine"));
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));
    if (w.state.progMode == 4 || !m_frameLine)
        return;
    const int row = w.grid.iRowAboveRed;
    dbMsg(p.name(), QStringLiteral("iRowAboveRed=") + QString::number(row));
    auto* grid = w.msfgMain;
    constexpr int tpp = platform::twipsPerPixel;
    model::GridMetrics m;
    m.left = grid->x() * tpp;
    m.top = (grid->y() + grid->viewport()->y()) * tpp;
    m.width = grid->width() * tpp;
    m.height = grid->viewport()->height() * tpp;
    m.rows = grid->rows();
    m.row1Height = grid->rows() > 1 ? grid->rowHeight(1) : 0;
    m.rowIsVisible = grid->rowIsVisible(row);
    m.rowPos = m.rowIsVisible ? grid->rowPos(row) : 0;
    m.rowHeight = m.rowIsVisible ? grid->rowHeight(row) : 0;
    p.log(m.rowIsVisible ? QStringLiteral("is visible") : QStringLiteral("is NOT visible"));
    const model::RedLineGeometry geo = redLineGeometry(m);
    if (!geo.visible) {
        m_frameLine->hide();
        return;
    }
    p.log(QStringLiteral("vertScrollBarIsVisible=") + (model::vertScrollBarIsVisible(m) ? "True" : "False"));
    m_frameLine->setGeometry(geo.left / tpp, geo.top / tpp, std::max(geo.width / tpp, 1),
                             std::max(model::redLineHeightTwips / tpp, 2));
    m_frameLine->show();
    m_frameLine->raise();
}

} // namespace startup
