// The consolidation page of files whose balances pass 10^13, as the real program lays it out on a
// 1024x768 and a 1280x1024 screen, with the income and expense columns shown and hidden, one
// file named by a single long word: the sums area with its vertical scroll bar stands inside the
// view; scrolled to either end, the column at that end stands whole inside the sums area and its
// heading whole inside the header row; every heading stands over its figures; every figure
// stands whole inside its cell; scrolled until a single column of the total shows, "סך הכל"
// stands whole over it, as every group's heading over the part of its columns in view. The window is pictured in <build>/renders.
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/Render.h"

#include <QDir>
#include <QTest>

#include <unistd.h>

namespace {

// Lines before the period (today 2024-03-10, the period from the 7th) that bring a file's
// balance to `whole` times 10^12 plus `rest` shekels, of income or of expense; and a line of
// 10^12 on the 12th of the other kind, so that its income and expense columns hold such figures
// too.
QString bigFile(int whole, const QString& rest, bool income)
{
    const QString line = QStringLiteral("('%1', '%2', ' ', 'גדול', %3, %4, 1, ' ', 'ללא צבע', 0, 0)");
    const auto amounts = [&](bool in, const QString& sum) {
        return in ? QStringList{sum, QStringLiteral("0")} : QStringList{QStringLiteral("0"), sum};
    };
    QStringList rows;
    const QString kind = income ? QStringLiteral("+1") : QStringLiteral("-1");
    for (int i = 0; i < whole; ++i) {
        const QStringList a = amounts(income, QStringLiteral("1000000000000"));
        rows << line.arg(kind, QStringLiteral("2024-03-01"), a[0], a[1]);
    }
    const QStringList r = amounts(income, rest);
    rows << line.arg(kind, QStringLiteral("2024-03-02"), r[0], r[1]);
    const QStringList other = amounts(!income, QStringLiteral("1000000000000"));
    rows << line.arg(income ? QStringLiteral("-1") : QStringLiteral("+1"), QStringLiteral("2024-03-12"), other[0], other[1]);
    return QStringLiteral("INSERT INTO Defaults (Password, Credit) VALUES (NULL, -5000);\n"
                          "INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'ספקים');\n"
                          "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
                          "IndTzefi) VALUES %1;\n")
        .arg(rows.join(QStringLiteral(",\n")));
}

// Run in the page: waits until the page has loaded and laid itself out, then measures the
// screen block with the sums scrolled to their first column, again once they have scrolled to
// their last, and again scrolled back until only the first of the total's columns shows (the
// page's scroll handler has had its turn each time): every heading of a file or of the total
// stands whole in the middle of the part of its columns in view, where that part is wide
// enough. Writes what does not fit into
// the body's data-fit as "<count>:" and the faults separated by " | ".
const char* const kMeasure = R"((function(){
var scr=document.getElementById('divscr'),faults=[];
function box(e){return e.getBoundingClientRect();}
function shown(e){return e.getClientRects().length>0;}
function px(v){return Math.round(v);}
function span(b){return px(b.left)+'..'+px(b.right);}
function inner(e){var b=box(e),l=b.left+e.clientLeft;return {left:l,right:l+e.clientWidth,top:b.top+e.clientTop,bottom:b.top+e.clientTop+e.clientHeight};}
function within(b,r){return b.left>=r.left-0.5&&b.right<=r.right+0.5;}
function heads(i){var t=scr.querySelectorAll('#tblallhdrs > tbody > tr > td')[i].querySelector('table');
  return Array.prototype.filter.call(t.rows[1].cells,shown);}
function figures(i,row){var t=scr.querySelectorAll('#tblallsums > tbody > tr > td')[i].querySelector('table');
  return Array.prototype.filter.call(t.rows[row].cells,shown);}
function measure(where){try{measureAt(where);groupNames(where);}catch(e){faults.push(where+': '+e);}}
function groupNames(where){var a=inner(scr.querySelector('#hdrs')),cols=scr.querySelectorAll('#tblallhdrs > tbody > tr > td');
  for(var i=0;i<cols.length;i++){var cell=cols[i].querySelector('table').rows[0].cells[0],c=box(cell);
    var l=Math.max(c.left,a.left),r=Math.min(c.right,a.right);if(r<=l)continue;
    var rg=document.createRange();rg.selectNodeContents(cell);var t=rg.getBoundingClientRect();if(r-l<t.width+2)continue;
    if(t.left<l-0.5||t.right>r+0.5||Math.abs(t.left+t.right-l-r)/2>2)
      faults.push(where+': the heading "'+cell.textContent+'" at '+span(t)+' over the part of its columns in view at '+px(l)+'..'+px(r));}}
function inView(where,i,count){var a=inner(scr.querySelector('#hdrs')),h=heads(i),n=0;
  for(var j=0;j<h.length;j++){var b=box(h[j]);if(b.right>a.left+1&&b.left<a.right-1)n++;}
  if(n!=count)faults.push(where+': '+n+' columns of column '+i+' in view');}
function measureAt(where){
  var sums=scr.querySelector('#sums'),hdrs=scr.querySelector('#hdrs'),s=box(sums);
  var vw=document.documentElement.clientWidth,vh=document.documentElement.clientHeight;
  if(s.left<-0.5||s.right>vw+0.5||s.top<-0.5||s.bottom>vh+0.5)
    faults.push(where+': the sums area at '+span(s)+' x '+px(s.top)+'..'+px(s.bottom)+' beyond the view of '+vw+'x'+vh);
  if(sums.scrollHeight<=sums.clientHeight)faults.push(where+': the sums do not scroll down');
  var area=inner(sums),hdrArea=inner(hdrs),n=scr.querySelectorAll('#tblallsums > tbody > tr > td').length;
  for(var i=0;i<n;i++){var h=heads(i),f=figures(i,0);
    if(h.length!=f.length){faults.push(where+': column '+i+' has '+h.length+' headings over '+f.length+' figures');continue;}
    for(var j=0;j<h.length;j++){var hb=box(h[j]),fb=box(f[j]);
      if(Math.abs(hb.left-fb.left)>1||Math.abs(hb.right-fb.right)>1)
        faults.push(where+': "'+h[j].textContent+'" of column '+i+' at '+span(hb)+' over figures at '+span(fb));}}
  if(where=='start'||where=='end')edgeColumn(where,area,hdrArea,n);
  var cells=scr.querySelectorAll('#tblallsums td td');
  for(var c=0;c<cells.length;c++){var td=cells[c];if(!shown(td))continue;
    var rg=document.createRange();rg.selectNodeContents(td);var a=rg.getBoundingClientRect(),b=box(td);
    if(a.left<b.left-0.5||a.right>b.right+0.5)faults.push(where+': "'+td.textContent+'" of '+px(a.width)+' px in a cell of '+px(b.width));}
}
function edgeColumn(where,area,hdrArea,n){
  var edge=where=='start'?0:n-1,h=heads(edge),f=figures(edge,0),k=where=='start'?0:f.length-1;
  var rows=scr.querySelectorAll('#tblallsums > tbody > tr > td')[edge].querySelector('table').rows;
  if(!within(box(h[k]),hdrArea))faults.push(where+': the heading "'+h[k].textContent+'" at '+span(box(h[k]))+' outside the header row at '+span(hdrArea));
  for(var r=0;r<rows.length;r++){var c=figures(edge,r)[k],b=box(c);
    if(b.bottom<area.top||b.top>area.bottom)continue;
    if(!within(b,area))faults.push(where+': "'+c.textContent+'" at '+span(b)+' outside the sums area at '+span(area));}
}
function done(){document.body.setAttribute('data-fit',faults.length+':'+faults.join(' | '));}
function start(){if(document.readyState!='complete'){setTimeout(start,50);return;}
  requestAnimationFrame(function(){var sums=scr.querySelector('#sums');measure('start');
    if(sums.scrollWidth<=sums.clientWidth){done();return;}
    sums.addEventListener('scroll',function(){requestAnimationFrame(function(){measure('end');oneTotalColumn(sums);});},{once:true});
    sums.scrollLeft=-sums.scrollWidth;});}
function oneTotalColumn(sums){var n=scr.querySelectorAll('#tblallsums > tbody > tr > td').length,h=heads(n-1);
  var hdrs=scr.querySelector('#hdrs'),at=function(){return box(h[0]).left-inner(hdrs).left;},by=at(),from=sums.scrollLeft,frames=0;
  /* not a place the sums scroll to: the whole total shows, or more than one of its columns at either end */
  if(Math.abs(by)<1||from+by>0||from+by<sums.clientWidth-sums.scrollWidth){done();return;}
  sums.scrollLeft=from+by;
  (function settled(){if(Math.abs(at())>1&&++frames<100){requestAnimationFrame(settled);return;}
    if(frames>=100)faults.push('one total column: scrolled from '+from+' by '+px(by)+' to '+sums.scrollLeft+', the heading '+px(at())+' px from the edge');
    measure('one total column');inView('one total column',n-1,1);done();})();}
start();})())";

} // namespace

class tst_bankpagefit_e2e : public QObject {
    Q_OBJECT
private slots:
    void everyFigureUnderItsHeadingInView_data();
    void everyFigureUnderItsHeadingInView();
};

void tst_bankpagefit_e2e::everyFigureUnderItsHeadingInView_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("incomeAndExpense");
    for (const QSize& screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::newRow(size + ", income and expense shown") << screen << true;
        QTest::newRow(size + ", balances only") << screen << false;
    }
}

void tst_bankpagefit_e2e::everyFigureUnderItsHeadingInView()
{
    QFETCH(QSize, screen);
    QFETCH(bool, incomeAndExpense);
    testsupport::ProgramRun run;
    testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    // Balances of 39,292,180,558,154 and 13,097,393,519,385- : their total 26,194,787,038,769.
    const QString alpha = testsupport::buildCfxFromSql(
        run.env.data, bigFile(39, QStringLiteral("292180558153.50"), true), QStringLiteral("alpha.cfx"));
    // A name of one long word: it breaks inside its heading rather than widen the heading alone.
    const QString beta = testsupport::buildCfxFromSql(
        run.env.data, bigFile(13, QStringLiteral("97393519384.50"), false),
        QStringLiteral("CompanyMainAccountAtTheCentralBranch2024.cfx"));
    QFile ini(run.env.prog + QStringLiteral("/merge.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[files]\nfile1=%1\nfile2=%2\n").arg(alpha, beta).toUtf8());
    ini.close();
    const QString page = QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
    const QString shot = testsupport::rendersDir()
                         + QStringLiteral("/bankpagefit-%1-%2x%3.png")
                               .arg(incomeAndExpense ? QStringLiteral("all") : QStringLiteral("balances"))
                               .arg(screen.width()).arg(screen.height());
    QStringList actions{QStringLiteral("stay"), QStringLiteral("open ") + run.env.data + QStringLiteral("/basic.cfx"),
                        QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuOpenBankReport"),
                        QStringLiteral("waitfile ") + page, QStringLiteral("waitpage wb 26,194,787,038,769")};
    if (!incomeAndExpense)
        actions << QStringLiteral("click chkShowIncomeAndExpenseCols") << QStringLiteral("waitpage wb {display: none}");
    actions << QStringLiteral("js wb ") + QString::fromUtf8(kMeasure).remove(QLatin1Char('\n'))
            << QStringLiteral("waitpage wb data-fit=") << QStringLiteral("shot frmBankReportMain ") + shot
            << QStringLiteral("geometry lstFiles ") + run.path(QStringLiteral("files.txt"))
            << QStringLiteral("page wb ") + run.path(QStringLiteral("measured.html"));
    QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-10")},
                                {QStringLiteral("QT_QPA_PLATFORM"), run.offscreenOf(screen)}}));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(run.path(QStringLiteral("measured.html"))) || run.process.state() != QProcess::Running
               || run.messages().contains(QStringLiteral("script: cannot"));
    }), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    qInfo("rendered %s", qPrintable(shot));
    const QString html = run.read(QStringLiteral("measured.html"));
    QVERIFY2(html.contains(QStringLiteral("13,097,393,519,385-")), qPrintable(html.left(2000)));
    const int at = html.indexOf(QStringLiteral("data-fit=\""));
    QVERIFY2(at >= 0, qPrintable(html.left(2000)));
    const QString faults = html.mid(at + 10, html.indexOf(QLatin1Char('"'), at + 10) - at - 10)
                               .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    QVERIFY2(faults == QStringLiteral("0:"), qPrintable(faults));

    // The file list: the long name keeps its beginning and ends with "…" (its tooltip is the path).
    QString drawnLongName;
    for (const QString& line : run.read(QStringLiteral("files.txt")).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 2 && f[0].startsWith(QLatin1String("drawn")) && f[1].startsWith(QLatin1String("Company")))
            drawnLongName = f[1];
    }
    const QString longName = QStringLiteral("CompanyMainAccountAtTheCentralBranch2024");
    QVERIFY2(drawnLongName.endsWith(QChar(0x2026)) && longName.startsWith(drawnLongName.chopped(1)),
             qPrintable(QStringLiteral("drawn: \"") + drawnLongName + QLatin1Char('"')));
}

QTEST_GUILESS_MAIN(tst_bankpagefit_e2e)
#include "tst_bankpagefit_e2e.moc"
