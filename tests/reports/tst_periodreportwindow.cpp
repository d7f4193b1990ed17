// The period report window on a loaded file (report2010.sql: reset line on 14/03/2010): the
// default range and closing, Show's refusals, the selection lists against both copies of the
// page, the page events, saving and printing, and pictures of both views.
#include "model/Trace.h"
#include "platform/MessageBox.h"
#include "reports/PeriodReportDates.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPages.h"
#include "reports/ReportSelection.h"
#include "reports/frmMonthReportMain.h"
#include "platform/WholeFile.h"
#include "shell/PagePrinting.h"
#include "shell/frmMain.h"
#include "support/BusyWatch.h"
#include "support/LoadedWindow.h"
#include "support/PageReads.h"
#include "support/Render.h"
#include "support/ScriptedResponder.h"
#include "support/TestWaits.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>
#include <QTimer>
#include <QVector>

using namespace reports;

namespace {

struct ReportWindow {
    std::unique_ptr<testsupport::LoadedWindow> lw =
        testsupport::LoadedWindow::fromFixture(QStringLiteral("report2010.sql"));
    QPointer<frmMonthReportMain> r;

    explicit ReportWindow(const QString& period = QStringLiteral("m"))
    {
        lw->window()->show();
        r = frmMonthReportMain::makePeriodReport(*lw->window(), period);
    }
    bool ready(QSignalSpy& spy) { return spy.wait(testsupport::testWaitLimit()); }
    template <typename T> T* find(const QString& name) { return r->findChild<T*>(name); }
    QWebEngineView* view(const QString& name) { return find<QWebEngineView>(name); }
    QString text(const char* name) { return find<QLineEdit>(QString::fromLatin1(name))->text(); }
    void click(const char* name) { find<QAbstractButton>(QString::fromLatin1(name))->click(); }
};

QVariant js(QWebEngineView* view, const QString& script)
{
    QVariant out;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        out = v;
        done = true;
    });
    (void)testsupport::waitUntil([&] { return done; });
    return out;
}

// The displays of one row in every sums table and names table of the page, joined.
QString rowDisplays(QWebEngineView* view, int row, const QString& namesTable)
{
    return js(view, QStringLiteral("(function(){var out=[];document.querySelectorAll('[id=\"tblperiodsums\"],[id=\"%1\"]')"
                                   ".forEach(function(t){out.push(t.rows[%2].style.display||'shown');});"
                                   "return out.join(',');})()")
                        .arg(namesTable)
                        .arg(row))
        .toString();
}

bool allHidden(const QString& displays)
{
    return !displays.isEmpty() && !displays.contains(QStringLiteral("shown"));
}

// The view shows more than one colour: the browser has painted the page.
bool painted(QWidget* view)
{
    const QImage image = view->grab().toImage();
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// What is wrong with the screen part's column headers, one line per fault (none: empty): a
// header's text that runs out of its cell, or a header table that does not stand exactly over
// its column's sums.
QString headerFaults(QWebEngineView* view)
{
    return js(view, QStringLiteral(R"((function(){
var d=document.getElementById('divscr');
var hdrs=d.querySelectorAll('.periodhdrstbl'), sums=d.querySelectorAll('[id="tblperiodsums"]');
var out=[];
if (hdrs.length<2 || hdrs.length!=sums.length) out.push('columns '+hdrs.length+' headers, '+sums.length+' sums');
for (var i=0;i<Math.min(hdrs.length,sums.length);i++){
  var cell=hdrs[i].rows[0].cells[0], c=cell.getBoundingClientRect();
  var r=document.createRange(); r.selectNodeContents(cell); var t=r.getBoundingClientRect();
  var h=hdrs[i].getBoundingClientRect(), s=sums[i].getBoundingClientRect();
  if (t.left<c.left-0.5 || t.right>c.right+0.5 || t.height>c.height+0.5)
    out.push(i+' "'+cell.innerText+'" text '+t.left+'..'+t.right+' cell '+c.left+'..'+c.right);
  if (Math.abs(h.left-s.left)>0.5 || Math.abs(h.right-s.right)>0.5)
    out.push(i+' header '+h.left+'..'+h.right+' sums '+s.left+'..'+s.right);
}
return out.join('\n');})())"))
        .toString();
}

// What is wrong with the screen part's names column, one line per fault (none: empty): a
// shown name whose text runs out of the area that shows the column.
QString nameFaults(QWebEngineView* view, const QString& namesTopDiv)
{
    return js(view, QStringLiteral(R"((function(){
var d=document.getElementById('divscr');
var frame=d.querySelector('[id="%1"]').getBoundingClientRect();
var inner=d.querySelector('[id="kinds_or_types"]'), box=inner.getBoundingClientRect();
// the column shows what both its frame and its own area without the scroll bar show
var clip={left:Math.max(frame.left,box.right-inner.clientWidth),right:Math.min(frame.right,box.right)};
var out=[];
var cells=d.querySelectorAll('[id="kinds_or_types"] td td');
for (var i=0;i<cells.length;i++){
  var cell=cells[i];
  if (cell.offsetParent===null || !cell.innerText.trim()) continue;
  var r=document.createRange(); r.selectNodeContents(cell); var t=r.getBoundingClientRect();
  if (t.left<clip.left-0.5 || t.right>clip.right+0.5)
    out.push('"'+cell.innerText+'" text '+t.left+'..'+t.right+' shown '+clip.left+'..'+clip.right);
}
if (!cells.length) out.push('no names');
return out.join('\n');})())").arg(namesTopDiv))
        .toString();
}

// Rows of the screen part that do not line up, one line per fault (none: empty): a shown row
// of a sums table whose top or height differs from the same row of the names table.
QString rowFaults(QWebEngineView* view, const QString& namesTable)
{
    return js(view, QStringLiteral(R"((function(){
var d=document.getElementById('divscr');
var names=d.querySelector('[id="%1"]'), sums=d.querySelectorAll('[id="tblperiodsums"]');
var out=[];
for (var t=0;t<sums.length;t++)
  for (var r=0;r<names.rows.length;r++){
    if (names.rows[r].style.display=='none') continue;
    var a=names.rows[r].getBoundingClientRect(), b=sums[t].rows[r].getBoundingClientRect();
    if (Math.abs(a.top-b.top)>1 || Math.abs(a.height-b.height)>1)
      out.push('column '+t+' row '+r+' "'+names.rows[r].innerText+'" name '+a.top+'+'+a.height+' sums '+b.top+'+'+b.height);
  }
return out.slice(0,5).join('\n');})())").arg(namesTable))
        .toString();
}

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class tst_periodreportwindow : public QObject {
    Q_OBJECT
private slots:
    // The default range from the reset date; the main window is disabled while the report is
    // open, and closing enables it and leaves no page file behind.
    void opensWithDefaultRangeAndClosesClean_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("to");
        QTest::newRow("monthly") << "m" << "31/12/2010";
        QTest::newRow("weekly") << "w" << "12/03/2011";
        QTest::newRow("daily") << "d" << "13/05/2010";
    }
    void opensWithDefaultRangeAndClosesClean()
    {
        QFETCH(QString, period);
        ReportWindow rw(period);
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        QCOMPARE(rw.text("txtFrom"), QStringLiteral("15/03/2010"));
        QTEST(rw.text("txtTo"), "to");
        QVERIFY(!rw.lw->window()->isEnabled());
        const PeriodReport report = *rw.r->report();
        const QStringList pages{report.kindReportPath, report.typeReportPath, report.kindListPath, report.typeListPath};
        for (const QString& page : pages)
            QVERIFY2(QFile::exists(page), qPrintable(page));
        rw.click("cmdClose");
        WAIT_VERIFY(rw.r.isNull());
        QVERIFY(rw.lw->window()->isEnabled());
        for (const QString& page : pages)
            QVERIFY2(!QFile::exists(page), qPrintable(page));
    }

    // A copy's word that asks for the report again as the window closes builds no page after
    // the close removed them: nothing is left in the temp folder.
    void closedWhileRebuildingLeavesNoPage()
    {
        ReportWindow rw(QStringLiteral("m"));
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        const QDir folder = QFileInfo(rw.r->report()->kindReportPath).dir();
        const QStringList pages{QStringLiteral("*Report*.htm"), QStringLiteral("*List*.htm")};
        // The page's answer to the rebuild's question can come before the window is deleted:
        // the window is kept past its close, and a later question to the same page is answered
        // after the rebuild's.
        rw.r->setAttribute(Qt::WA_DeleteOnClose, false);
        rw.r->txtMessage_Change(QStringLiteral("refresh"));
        rw.r->close();
        js(rw.view(QStringLiteral("wbReport1")), QStringLiteral("1"));
        QCOMPARE(folder.entryList(pages, QDir::Files), QStringList());
        delete rw.r.data();
    }

    // Show refuses bad dates and an end before the start with a message and builds nothing.
    void showRefusals_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("end before start") << "15/03/2010" << "14/03/2010" << "תאריך הסיום מאוחר מתאריך ההתחלה";
        QTest::newRow("no start date") << "15/13/2010" << "31/12/2010" << "התאריך אינו חוקי";
        QTest::newRow("no end date") << "15/03/2010" << "abc" << "התאריך אינו חוקי";
    }
    void showRefusals()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        testsupport::ScriptedResponder responder;
        const QDate before = rw.r->toDate();
        rw.find<QLineEdit>(QStringLiteral("txtFrom"))->setText(from);
        rw.find<QLineEdit>(QStringLiteral("txtTo"))->setText(to);
        rw.r->cmdShow_Click();
        QTEST(responder.texts().value(0), "message");
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY(!rw.r->isBusy());   // no build started
        QCOMPARE(rw.r->toDate(), before);
    }

    // From the window's start, and from each build, until the pages are shown the busy cursor
    // shows with the window's commands off while the windows repaint; it goes, and the commands
    // work again, also when the file cannot be read.
    void buildShowsItIsBusy()
    {
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        const QCursor* starting = QGuiApplication::overrideCursor();
        QVERIFY(starting && starting->shape() == Qt::WaitCursor);
        QVERIFY(rw.ready(ready));
        QVERIFY(!QGuiApplication::overrideCursor());
        auto* show = rw.find<QPushButton>(QStringLiteral("cmdShow"));
        {
            testsupport::BusyWatch watch([show] { return !show->isEnabled(); });
            rw.r->cmdShow_Click();
            QVERIFY(watch.busyPoints > 0);
            QVERIFY(rw.ready(ready));
            QCOMPARE(watch.failedPoints, 0);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(show->isEnabled());

        rw.lw->other().execute(QStringLiteral("DROP TABLE category"));
        testsupport::ScriptedResponder responder;
        rw.r->cmdShow_Click();
        QVERIFY(responder.sawText(QStringLiteral("לא ניתן להכין את הדוח")));
        QCOMPARE(responder.pointers(), QList<Qt::CursorShape>{Qt::ArrowCursor});
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(show->isEnabled());
        QVERIFY(!rw.r->isBusy());
    }

    // A build whose page cannot be written (the kind page's place taken by a folder): by the
    // time the user is told, every view says why in place of the report shown before; Save and
    // Print are offered again only once a report is shown again.
    void pageNotWrittenShowsNoReport()
    {
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        const QString kindPage = rw.r->report()->kindReportPath;
        QVERIFY(QFile::remove(kindPage) && QDir().mkdir(kindPage));
        const testsupport::ScriptedResponder restoresTheDialogs;
        QStringList messages, shownWithTheMessage;
        platform::setResponder([&](const platform::MsgRequest& request) {
            messages << request.text;
            for (const char* name : {"wbReport0", "wbReport1", "wbList0", "wbList1"})
                shownWithTheMessage << testsupport::shownText(*rw.view(QString::fromLatin1(name))->page());
            return platform::MsgAnswer{};
        });
        rw.click("cmdShow");
        WAIT_VERIFY(!messages.isEmpty() && !rw.r->isBusy());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("לא ניתן היה לכתוב את דף הדוח בתיקייה הזמנית, ולכן אין דוח להציג: ")),
                 qPrintable(messages.first()));
        QCOMPARE(shownWithTheMessage, QStringList(4, messages.first()));
        QVERIFY(!rw.r->report());
        for (const char* command : {"cmdSave", "cmdPrintPreview"})
            QVERIFY2(!rw.find<QPushButton>(QString::fromLatin1(command))->isEnabled(), command);
        QVERIFY(rw.find<QPushButton>(QStringLiteral("cmdShow"))->isEnabled());

        QVERIFY(QDir().rmdir(kindPage));
        rw.click("cmdShow");
        QVERIFY(rw.ready(ready));
        for (const char* command : {"cmdSave", "cmdPrintPreview"})
            QVERIFY2(rw.find<QPushButton>(QString::fromLatin1(command))->isEnabled(), command);
        QCOMPARE(messages.size(), 1);
    }

    // Unticking the last shown income kind unticks the incomes box and hides the income total
    // row in the screen and print copies; unticking the expenses box hides every expense kind
    // and the totals are those of a fresh computation over the shown kinds.
    void kindSelection()
    {
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        QWebEngineView* list = rw.view(QStringLiteral("wbList1"));
        QWebEngineView* page = rw.view(QStringLiteral("wbReport1"));
        const PeriodReport& report = *rw.r->report();
        const ReportKinds& kinds = report.data.kinds;
        const int nKinds = int(kinds.rows.size());
        const int incomeTotalRow = nKinds + 2;
        const int expenseTotalRow = kinds.nExpense + 1;
        const QVector<model::AgorotSum> balancesBefore = report.kinds.totals.balances;
        // The income kinds with lines in the range: +1 and +2.
        for (const QString& id : {QStringLiteral("+1"), QStringLiteral("+2")}) {
            const int r = kinds.rowOfId.value(id);
            QVERIFY(report.kinds.shown[r]);
            js(list, QStringLiteral("document.querySelectorAll('[id=\"chkKind\"]')[%1].click()").arg(r));
            WAIT_VERIFY(!rw.r->report()->kinds.shown[r]);
        }
        QVERIFY(!rw.r->report()->kinds.incomesShown);
        WAIT_VERIFY(allHidden(rowDisplays(page, incomeTotalRow, QStringLiteral("tblperiodkinds"))));
        WAIT_COMPARE(js(list, QStringLiteral("document.getElementById('chkIncomes').checked")).toBool(), false);

        js(list, QStringLiteral("document.getElementById('chkExpenses').click()"));
        WAIT_VERIFY(!rw.r->report()->kinds.expensesShown);
        const KindReport& k = rw.r->report()->kinds;
        for (int r = 0; r < kinds.nExpense; ++r) {
            QVERIFY(!k.shown[r]);
            WAIT_VERIFY2(allHidden(rowDisplays(page, r + 1, QStringLiteral("tblperiodkinds"))), qPrintable(kinds.rows[r].id));
        }
        WAIT_VERIFY(allHidden(rowDisplays(page, expenseTotalRow, QStringLiteral("tblperiodkinds"))));
        KindReport fresh = k;
        recalcKindTotals(report.data, fresh, report.openingBalance);
        QCOMPARE(k.totals.netSums, fresh.totals.netSums);
        QCOMPARE(k.totals.balances, fresh.totals.balances);
        // Hiding rows changes what is shown, not the balances.
        QCOMPARE(k.totals.balances, balancesBefore);
        QCOMPARE(k.totals.expenseTotal, model::AgorotSum(0));
        QCOMPARE(k.totals.incomeTotal, model::AgorotSum(0));
        // The page's surplus cell of the total column shows the recomputed total.
        const QString net = js(page, QStringLiteral("document.querySelectorAll('[id=\"tblperiodsums\"]')[0].rows[%1].innerText")
                                         .arg(nKinds + 3))
                                .toString()
                                .trimmed();
        QCOMPARE(net, formatAmount(fresh.totals.netTotal, true));
    }

    // Unticking a category's box hides its types and its total row; when it was the last shown
    // category of its side, the side box and the side total follow.
    void typeSelection()
    {
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        rw.click("optKindsOrTypes0");
        QWebEngineView* list = rw.view(QStringLiteral("wbList0"));
        QWebEngineView* page = rw.view(QStringLiteral("wbReport0"));
        const PeriodReport& report = *rw.r->report();
        const ReportTypes& types = report.data.types;
        const TypePageRows rows = typePageRowNumbers(types);
        const int expenses = 0;   // the expense category comes first
        QVERIFY(types.firstIncomeCategory == 1);
        js(list, QStringLiteral("document.getElementById('chkCateg%1').click()").arg(expenses));
        WAIT_VERIFY(!rw.r->report()->types->categoryShown[expenses]);
        const TypeReport& t = *rw.r->report()->types;
        QVERIFY(!t.expensesShown);
        QVERIFY(t.incomesShown);
        for (int j = 0; j < types.types.size(); ++j)
            QCOMPARE(t.shown[j], types.categoryOfType[j] != expenses && report.types->shown[j]);
        WAIT_VERIFY(allHidden(rowDisplays(page, rows.categoryRow[expenses], QStringLiteral("tblperiodtypes"))));
        WAIT_VERIFY(allHidden(rowDisplays(page, rows.expenseTotalRow, QStringLiteral("tblperiodtypes"))));
        WAIT_COMPARE(js(list, QStringLiteral("document.getElementById('chkExpenses').checked")).toBool(), false);
    }

    // Page events: a zero cell opens the add-line dialog on the open file; a text that is not
    // four fields, or that names a code or period the page does not have, opens nothing and
    // shows nothing: the page never writes such an event.
    void reportEvents_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("opensAddLine");
        QTest::newRow("zero cell") << "3 +3 0 0" << true;
        QTest::newRow("forged code and period") << "3 +99 999 1" << false;
        QTest::newRow("period out of range") << "3 +1 99 0" << false;
        QTest::newRow("three fields") << "3 +1 0" << false;
        QTest::newRow("five fields") << "3 +1 0 0 0" << false;
    }
    void reportEvents()
    {
        QFETCH(QString, event);
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        QStringList opened;
        rw.lw->window()->showAddLineProc = [&](QWidget* owner, const QString& file, quint32 handle) {
            opened << QStringLiteral("%1 %2 %3").arg(owner == rw.r.data()).arg(file).arg(handle != 0);
        };
        testsupport::ScriptedResponder responder;
        rw.r->reportEventHandler(event);
        QFETCH(bool, opensAddLine);
        QCOMPARE(opened, opensAddLine ? QStringList{QStringLiteral("1 %1 1").arg(rw.lw->path())} : QStringList{});
        QCOMPARE(responder.texts(), QStringList{});
        QVERIFY(rw.r->isEnabled());
    }

    // A non-zero cell starts the copy that lists its lines and waits disabled; a copy that ends
    // without a reply word counts as "nochange": the window is enabled again.
    void nonZeroCellCopyEndsWithoutReply()
    {
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        rw.r->detailProgram = QStringLiteral("/bin/true");
        rw.r->reportEventHandler(QStringLiteral("3 +1 1 1"));
        QVERIFY(!rw.r->isEnabled());
        WAIT_VERIFY(rw.r->isEnabled());
    }

    // With many periods every column header keeps its text inside its cell and stands over its
    // own column of sums, every shown name stands whole in the frozen names column (each resize
    // sizes the page again), and every row of sums lines up with its name, in both views.
    void frozenPartsLineUp_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("view");
        for (const char* period : {"m", "w", "d"})
            for (const char* view : {"wbReport1", "wbReport0"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(period), QLatin1String(view))))
                    << period << view;
    }
    void frozenPartsLineUp()
    {
        QFETCH(QString, period);
        QFETCH(QString, view);
        ReportWindow rw(period);
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        if (view == QLatin1String("wbReport0"))
            rw.click("optKindsOrTypes0");
        QWebEngineView* page = rw.view(view);
        WAIT_VERIFY(!js(page, QStringLiteral("document.getElementById('divscr').querySelector('[id=\"sums\"]')"
                                             ".style.height"))
                         .toString()
                         .isEmpty());
        WAIT_COMPARE(headerFaults(page), QString());
        const QString names = view == QLatin1String("wbReport0") ? QStringLiteral("topdivtypes") : QStringLiteral("topdivkinds");
        QCOMPARE(nameFaults(page, names), QString());
        const QString namesTable = view == QLatin1String("wbReport0") ? QStringLiteral("tblperiodtypes") : QStringLiteral("tblperiodkinds");
        QCOMPARE(rowFaults(page, namesTable), QString());
    }

    // Save proposes the report's name and writes the page as shown (hidden rows kept), UTF-8.
    void savesNamedPage()
    {
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        QString target = rw.lw->env().data + QStringLiteral("/saved.htm");
        QString proposed;
        QTimer driver;
        driver.setInterval(20);
        connect(&driver, &QTimer::timeout, &driver, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QFileDialog*>(top);
                if (!d || !d->isVisible())
                    continue;
                driver.stop();
                proposed = QFileInfo(d->selectedFiles().value(0)).fileName();
                d->selectFile(target);
                if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(target);
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            }
        });
        driver.start();
        rw.click("cmdSave");
        WAIT_VERIFY(QFile::exists(target));
        QCOMPARE(proposed, savedReportName(model::getShortFileName(rw.lw->path()), PeriodKind::Month, false, QDate(2010, 3, 15),
                                           QDate(2010, 12, 31))
                               + QStringLiteral(".htm"));
        const QString html = readFile(target);
        QVERIFY(html.contains(QStringLiteral("סך הכל הכנסות")));
        QVERIFY(html.contains(QStringLiteral("display: none")) || html.contains(QStringLiteral("display:none")));
        QVERIFY(html.contains(QStringLiteral("overflow: scroll")));

        // Saving over a file of the proposed name asks first, the name read in its own
        // direction (".htm" at its end, its dates in order, however the line breaks); No keeps
        // the file as it was.
        target = rw.lw->env().data + QLatin1Char('/') + proposed;
        testsupport::ScriptedResponder responder;
        responder.answer(platform::MsgResult::No);
        QVERIFY(!platform::writeFileWhole(target, "kept"));
        driver.start();
        rw.click("cmdSave");
        WAIT_VERIFY(!responder.shown().isEmpty());
        QCOMPARE(responder.texts().first(), QStringLiteral("הקובץ ") + QChar(0x2067) + proposed + QChar(0x2069)
                                                + QStringLiteral(" כבר קיים. להחליף אותו?"));
        QCOMPARE(readFile(target), QStringLiteral("kept"));
    }

    // Print to PDF: landscape pages whose text reads back with the report's numbers.
    void printsLandscapePdf()
    {
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        const QString pdf = rw.lw->env().data + QStringLiteral("/report.pdf");
        shell::printNextTo(pdf);
        // The file is there only once it is whole: the browser hands its bytes over, and the
        // program writes them whole or not at all.
        rw.click("cmdPrintPreview");
        WAIT_VERIFY(QFileInfo::exists(pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(testsupport::testWaitLimit()));
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(m.hasMatch());
        QVERIFY2(m.captured(1).toDouble() > m.captured(2).toDouble(), "pages are not landscape");
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(testsupport::testWaitLimit()));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        const model::AgorotSum sales = rw.r->report()->kinds.itemTotals[rw.r->report()->data.kinds.rowOfId.value(QStringLiteral("+1"))];
        QCOMPARE(sales, model::AgorotSum(qint64(1930000)));
        QVERIFY2(words.contains(formatAmount(sales, true)), qPrintable(words.left(2000)));
    }

    // Pictures of both views, to look at: taken once the view's layout has reached the page
    // and the browser has painted a frame since.
    void renders()
    {
        ReportWindow rw;
        QSignalSpy ready(rw.r.data(), &frmMonthReportMain::pagesReady);
        QVERIFY(rw.ready(ready));
        const auto laidOut = [](QWebEngineView* v) {
            return !js(v, QStringLiteral("document.getElementById('divscr').querySelector('[id=\"sums\"]').style.height"))
                        .toString()
                        .isEmpty();
        };
        QWebEngineView* kinds = rw.view(QStringLiteral("wbReport1"));
        WAIT_VERIFY(laidOut(kinds) && painted(kinds) && painted(rw.view(QStringLiteral("wbList1"))));
        QVERIFY(testsupport::saveWindowPng(rw.r, testsupport::rendersDir() + QStringLiteral("/periodreport-kinds.png")));
        const QImage before = rw.r->grab().toImage();
        rw.click("optKindsOrTypes0");
        QWebEngineView* types = rw.view(QStringLiteral("wbReport0"));
        WAIT_VERIFY(laidOut(types));
        WAIT_VERIFY(painted(types) && painted(rw.view(QStringLiteral("wbList0")))
                    && rw.r->grab().toImage() != before);
        QVERIFY(testsupport::saveWindowPng(rw.r, testsupport::rendersDir() + QStringLiteral("/periodreport-types.png")));
    }
};

QTEST_MAIN(tst_periodreportwindow)
#include "tst_periodreportwindow.moc"
