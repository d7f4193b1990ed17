// Match proposals through the real program: once the balances agree the floating button finds
// three proposals, the page reports two accepts and a reject, a refresh lists the accepted pairs
// last and green without the rejected one, and OK links the accepted pairs, each line taking its
// bank row's amount and date in the working copy. A bank text that looks like markup shows as
// text. The matching settings typed in their dialogs reach dunmar.ini at exit. While the passes
// run (held at their gate), the wait window stands over the main window with "מחפש התאמות", on a
// 1024x768 and a 1280x1024 screen; it is gone when they end, with proposals or without; the
// floating button then parks above the file-name band, over neither the band nor a line. Long
// unbroken references and details are cut with "…" after their beginning, whole on hover: every
// figure stays whole and in view with the accept and reject pictures.
#include "platform/Connection.h"
#include "platform/IniFile.h"
#include "support/CoordRun.h"
#include "support/Render.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QString kMarkup = QStringLiteral("<img src=x onerror=alert(1)>");

// Two bank rows after the reset line up to the target date (2024-03-09); with the fixture's own
// row of 2024-03-08 they pair with the three lines of match-lines.sql: by reference and amount
// (quality 0), same day and amount without a reference (quality 1), same day and amount with
// other references (quality 4). leumi stores its texts with the runs in reverse order: the
// reference '4321-A' is shown (and compared) as 'A-4321', the description as kMarkup.
const QString kBankRows = QStringLiteral(
    "\nINSERT INTO leumiOsh VALUES "
    "('12-345', '2024-03-06', 0, 8, '4321-A', '>)1(alert=onerror x=src img<', 0, 640, 560),"
    "('12-345', '2024-03-07', 0, 9, NULL, 'העברה', 2000, 0, 2560);\n");

// Bank rows that pair with the lines of match-lines.sql only in the looser passes, so that the
// accepted lines change: by reference on the same side with another amount and a day later
// (quality 2), by amount within the date window without a line reference (quality 3); the
// fixture's own row of 2024-03-08 pairs by day and amount with other references (quality 4).
const QString kLooserBankRows = QStringLiteral(
    "\nINSERT INTO leumiOsh VALUES "
    "('12-345', '2024-03-07', 0, 8, '4321-A', 'ספק חשבונית', 0, 650, 550),"
    "('12-345', '2024-03-09', 0, 9, '6001', 'העברה', 2000, 0, 2550);\n");

// A large case: 4,000 bank rows after the reset line and 4,000 lines beside them, four days
// long up to the target date; every even line pairs with its bank row by reference and amount.
const QString kManyBankRows = QStringLiteral(
    "\nINSERT INTO leumiOsh WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3999)"
    " SELECT '12-345', '2024-03-0' || (6 + i % 4), 0, 100 + i, CAST(50000 + i AS TEXT),"
    " 'העברה ' || i, 0, 10 + i % 50, 900 FROM n;\n");
const QString kManyLines = QStringLiteral(
    "\nINSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi)"
    " WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3999)"
    " SELECT '-1', '2024-03-0' || (6 + i % 4), CAST(CASE WHEN i % 2 THEN 70000 ELSE 50000 END + i AS TEXT),"
    " 'שורה ' || i, 0, CASE WHEN i % 2 THEN 20000 + i ELSE 10 + i % 50 END, 1, ' ', 'ללא צבע', 0, 0 FROM n;\n");

// What a picture of the screen shows of the search.
enum class Sign { Nothing, WaitWithText, BlankWait, Proposals };

// The wait window is a box of its pale background (#f4f7fb) with its dark text (#1e3a5f) and
// its blue ring (#3f6fb5) inside; the proposals are rows of the match page's colours.
Sign signIn(const QImage& picture)
{
    const QRgb pale = qRgb(0xf4, 0xf7, 0xfb);
    const QList<QRgb> rowColours{qRgb(0x99, 0x99, 0xff), qRgb(0xbb, 0xbb, 0xff), qRgb(0xdd, 0xdd, 0xff),
                                 qRgb(0xee, 0xee, 0xff), qRgb(0xaa, 0xff, 0xaa)};
    QRect box;
    int paleCount = 0, rowCount = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y) | 0xff000000;
            if (p == pale) {
                ++paleCount;
                box |= QRect(x, y, 1, 1);
            } else if (rowColours.contains(p)) {
                ++rowCount;
            }
        }
    if (rowCount > 2000)
        return Sign::Proposals;
    if (paleCount < 5000)
        return Sign::Nothing;
    const auto near = [](QRgb p, int r, int g, int b) {
        return std::abs(qRed(p) - r) < 40 && std::abs(qGreen(p) - g) < 40 && std::abs(qBlue(p) - b) < 40;
    };
    int text = 0, ring = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            text += near(p, 0x1e, 0x3a, 0x5f);
            ring += near(p, 0x3f, 0x6f, 0xb5);
        }
    return text > 150 && ring > 40 ? Sign::WaitWithText : Sign::BlankWait;
}

// Half the cores busy while it lives, as on a machine where other programs run (the tests
// running beside this one load the rest).
class Load {
public:
    Load()
    {
        for (int i = 0; i < std::max(1, QThread::idealThreadCount() / 2); ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long n = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    ~Load()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Pairs of a line and a bank row by reference tail and amount, each with texts that hold no
// place to break: a bank reference of 50 digits, details of 60 letters without a blank. The
// line's reference is the bank reference's last four digits; every pair is of that expense.
QString longTextPairs(int count, bool bank, const QString& amount)
{
    const QString letters = QStringLiteral("חשבוניתספקמספר").repeated(5).left(60);
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        const QString tail = QString::number(6000 + i);
        rows << (bank ? QStringLiteral("('12-345', '2024-03-06', 0, %1, '%2', '%3', 0, %4, 0)")
                            .arg(300 + i).arg(QStringLiteral("1234567890").repeated(5).left(46) + tail,
                                               QStringLiteral("בנק") + letters, amount)
                      : QStringLiteral("('-1', '2024-03-06', '%1', '%2', 0, %3, 1, ' ', 'ללא צבע', 0, 0)")
                            .arg(tail, QStringLiteral("שורה") + letters, amount));
    }
    return bank ? QStringLiteral("\nINSERT INTO leumiOsh VALUES %1;\n").arg(rows.join(QLatin1Char(',')))
                : QStringLiteral("\nINSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
                                 "relate, IndTzefi) VALUES %1;\n").arg(rows.join(QLatin1Char(',')));
}

// A script for the match page: what does not fit is written to the body's data-fit as "n: what |
// what ...", "0:" when all does. It does not fit when the page is wider than the browser's view,
// when a cell or a shown accept or reject picture stands (in part) outside the view, when the
// first proposal's rows are not wholly in view, when nine proposals or fewer are not all in view
// without scrolling, or when a cell's text is cut, unless the cell shows its whole text on hover
// (the mouse over it) and the cut text its beginning.
const QString kMeasureFit = QStringLiteral(
    "(function(){var out=[],de=document.documentElement,vw=de.clientWidth;"
    "var inView=function(r){return r.width>=1&&r.left>=-0.5&&r.right<=vw+0.5;};"
    "var at=function(r){return Math.round(r.left)+'..'+Math.round(r.right);};"
    "if(de.scrollWidth>vw)out.push('page '+de.scrollWidth+' wide in a view of '+vw);"
    "var t=document.getElementById('tblProposals'),tds=t.querySelectorAll('td');"
    "for(var i=0;i<tds.length;i++){var td=tds[i];if(td.getClientRects().length==0)continue;"
    "var s=td.textContent.replace(/\\u00a0/g,' ').trim();if(!s)continue;"
    "var r=document.createRange();r.selectNodeContents(td);"
    "var a=r.getBoundingClientRect(),b=td.getBoundingClientRect();"
    "if(!inView(b))out.push('out of view '+s+': '+at(b));"
    "if(a.left>=b.left-0.5&&a.right<=b.right+0.5&&td.scrollWidth<=td.clientWidth+1)continue;"
    "td.dispatchEvent(new MouseEvent('mouseover',{bubbles:true}));"
    "if(td.title.trim()!=s){out.push('cut '+s+': '+Math.round(a.width)+'/'+Math.round(b.width));continue;}"
    "r.setStart(td.firstChild,0);r.setEnd(td.firstChild,1);var f=r.getBoundingClientRect();"
    "if(f.left<b.left-0.5||f.right>b.right+0.5)out.push('beginning cut '+s+': '+at(f)+' in '+at(b));}"
    "var first=[document.getElementById('trDunmar'),document.getElementById('trBank')];"
    "for(i=0;i<2;i++){var rb=first[i].getBoundingClientRect();"
    "if(rb.top<-0.5||rb.bottom>de.clientHeight+0.5)out.push(first[i].id+' of the first proposal out of view: '+Math.round(rb.top)+'..'+Math.round(rb.bottom)+' in '+de.clientHeight);}"
    "if(document.querySelectorAll('[id=\"trDunmar\"]').length<=9&&de.scrollHeight>de.clientHeight)"
    "out.push('nine proposals or fewer, the page '+de.scrollHeight+' tall in a view of '+de.clientHeight);"
    "var imgs=t.querySelectorAll('img');for(i=0;i<imgs.length;i++){var m=imgs[i];"
    "if(m.getClientRects().length==0)continue;var c=m.getBoundingClientRect();"
    "if(!inView(c))out.push(m.id+' out of view: '+at(c));}"
    "document.body.setAttribute('data-fit',out.length+':'+out.join(' | '));})()");

int count(const QString& html, const QString& pattern)
{
    return int(html.count(QRegularExpression(pattern)));
}

// From the coordination screen: the floating button's search, the page shown (first.html), the
// first and second proposals accepted and the third rejected on the page, and a refresh
// (refreshed.html).
QStringList searchAndDecide(const testsupport::CoordRun& run)
{
    return {QStringLiteral("click cmdBankCoordination"),
            // The button floats over the window once the balances agree.
            QStringLiteral("click cmdGo"),
            QStringLiteral("window frmMatches"),
            // The wait window, which has a page of its own, stays until the proposals are seen.
            QStringLiteral("gone frmWaitMessage"),
            QStringLiteral("property frmMatches decisions ooo"),
            // The buttons come alive once the page's clicks reach the program.
            QStringLiteral("focus cmdRefreshMatches"),
            QStringLiteral("page wb ") + run.path(QStringLiteral("first.html")),
            QStringLiteral("js wb acceptClicked(1)"),
            QStringLiteral("js wb rejectClicked(3)"),
            QStringLiteral("js wb acceptClicked(2)"),
            QStringLiteral("property frmMatches decisions aar"),
            QStringLiteral("click cmdRefreshMatches"),
            QStringLiteral("property frmMatches decisions aa"),
            QStringLiteral("focus cmdRefreshMatches"),
            QStringLiteral("gone frmWaitMessage"),
            QStringLiteral("page wb ") + run.path(QStringLiteral("refreshed.html"))};
}

} // namespace

class tst_matches_e2e : public QObject {
    Q_OBJECT
private slots:
    void proposalsAcceptedRejectedRefreshedAndApplied();
    void acceptedPairsAreLinkedWithTheBankAmounts();
    void settingsReachTheIniFileAtExit();
    void waitWindowWhileThePassesRun_data();
    void waitWindowWhileThePassesRun();
    void aSignFromTheClickToTheProposals();
    void longTextsGiveWayToFiguresAndPictures_data();
    void longTextsGiveWayToFiguresAndPictures();
};

void tst_matches_e2e::proposalsAcceptedRejectedRefreshedAndApplied()
{
    testsupport::CoordRun run(kBankRows,
                                     testsupport::fixtureText(QStringLiteral("match-lines.sql")));
    run.start(searchAndDecide(run)
              << QStringLiteral("click cmdOK")
              << QStringLiteral("focus cmdExitCoordination")
              << QStringLiteral("text lblFileName ") + run.path(QStringLiteral("done.txt"))
              << QStringLiteral("answer no"));
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY(QFile::exists(run.path(QStringLiteral("done.txt"))));

    const QString first = run.read(QStringLiteral("first.html"));
    QCOMPARE(count(first, QStringLiteral("id=\"trDunmar\"")), 3);
    QCOMPARE(count(first, QStringLiteral("id=\"trBank\"")), 3);
    // Quality 0, 1 and 4 in the order found.
    const QStringList colours{QStringLiteral("#9999FF"), QStringLiteral("#BBBBFF"),
                              QStringLiteral("#DDDDFF")};
    int at = 0;
    for (const QString& colour : colours) {
        at = first.indexOf(QStringLiteral("bgclr=\"") + colour + QLatin1Char('"'), at);
        QVERIFY2(at >= 0, qPrintable(colour));
    }
    // The bank's text is shown, never run.
    QVERIFY(first.contains(kMarkup.toHtmlEscaped()));
    QVERIFY(!first.contains(kMarkup));
    QVERIFY(first.contains(QStringLiteral("ספק א")));

    // After the refresh: the two accepted pairs, green, accept pressed; the rejected pair gone.
    const QString refreshed = run.read(QStringLiteral("refreshed.html"));
    QCOMPARE(count(refreshed, QStringLiteral("id=\"trDunmar\"")), 2);
    QCOMPARE(count(refreshed, QStringLiteral("bgclr=\"#AAFFAA\"")), 4);
    QCOMPARE(count(refreshed, QStringLiteral("id=\"imgAcceptPressed\"[^>]*onclick=\"[^\"]*\">")), 2);
    QVERIFY(refreshed.contains(QStringLiteral("ספק א")));
    QVERIFY(refreshed.contains(QStringLiteral("לקוח ג")));
    QVERIFY(!refreshed.contains(QStringLiteral("עמלות")));
}

// OK coordinates each accepted pair through the coordinate command: the line takes the bank
// row's amount and date in place, so the pair accepted after it is still found by its row.
void tst_matches_e2e::acceptedPairsAreLinkedWithTheBankAmounts()
{
    using testsupport::amountsAndDate;
    using testsupport::coordinated;
    testsupport::CoordRun run(kLooserBankRows,
                              testsupport::fixtureText(QStringLiteral("match-lines.sql")));
    run.start(searchAndDecide(run)
                  << QStringLiteral("click cmdOK")
                  << QStringLiteral("focus cmdExitCoordination")
                  << QStringLiteral("click chkShowCoordinatedRows")
                  << QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("main.txt"))
                  << QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bank.txt"))
                  << QStringLiteral("answer no"),
              QStringLiteral("ok"), true);
    QVERIFY(run.waitForFile(QStringLiteral("bank.txt")));
    {
        platform::Connection c;
        c.open(run.cfx);
        QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), QStringLiteral("ספק א")),
                 QStringLiteral("0/650/2024-03-07"));
        QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), QStringLiteral("לקוח ג")),
                 QStringLiteral("2000/0/2024-03-09"));
        // The rejected pair is left alone, and the lines table waits for the completion.
        QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), QStringLiteral("עמלות")),
                 QStringLiteral("0/300/2024-03-08"));
        QCOMPARE(amountsAndDate(c, QStringLiteral("dunmar"), QStringLiteral("ספק א")),
                 QStringLiteral("0/640/2024-03-06"));
    }
    run.release();
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));

    // The page offered the three pairs in the order of their passes.
    const QString first = run.read(QStringLiteral("first.html"));
    QCOMPARE(count(first, QStringLiteral("id=\"trDunmar\"")), 3);
    QVERIFY(first.indexOf(QStringLiteral("חשבונית ספק")) < first.indexOf(QStringLiteral("העברה")));
    QVERIFY(first.indexOf(QStringLiteral("העברה")) < first.indexOf(QStringLiteral("עמלה")));

    const auto main = run.grid(QStringLiteral("main.txt"));
    const auto bank = run.grid(QStringLiteral("bank.txt"));
    for (const QString& line : {QStringLiteral("ספק א"), QStringLiteral("לקוח ג")})
        QVERIFY2(coordinated(main, line), qPrintable(line));
    for (const QString& row : {QStringLiteral("חשבונית ספק"), QStringLiteral("העברה")})
        QVERIFY2(coordinated(bank, row), qPrintable(row));
    QVERIFY(!coordinated(main, QStringLiteral("עמלות")));
    QVERIFY(!coordinated(bank, QStringLiteral("עמלה")));
    const QStringList supplier = testsupport::rowOf(main, QStringLiteral("ספק א"));
    QCOMPARE(supplier.value(testsupport::cOut), QStringLiteral("650.00"));
    QCOMPARE(supplier.value(testsupport::cDate), QStringLiteral("07/03/2024"));
}

void tst_matches_e2e::settingsReachTheIniFileAtExit()
{
    testsupport::CoordRun run;
    // Each value typed into its field emptied first (End, then Backspace over the value of at
    // most three characters it holds), which needs no selection to survive the focus moving on
    // the way; OK is pressed once the field shows what was typed.
    const auto typeInto = [](const QString& field, const QString& value) {
        return QStringList{QStringLiteral("focus ") + field, QStringLiteral("key End"),
                           QStringLiteral("key Backspace"), QStringLiteral("key Backspace"),
                           QStringLiteral("key Backspace"), QStringLiteral("type ") + value,
                           QStringLiteral("property ") + field + QStringLiteral(" text ") + value,
                           QStringLiteral("click cmdOK")};
    };
    run.start(QStringList{QStringLiteral("menu mnuNDigitsForConfirmComparison")}
              + typeInto(QStringLiteral("txtNDigits"), QStringLiteral("3.4"))
              + QStringList{QStringLiteral("menu mnuMaxDayDiffForMatch")}
              + typeInto(QStringLiteral("txtMaxDiff"), QStringLiteral("41"))
              + typeInto(QStringLiteral("txtMaxDiff"), QStringLiteral("12.5"))
              + QStringList{QStringLiteral("focus msfgMain")});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY(messages.contains(QStringLiteral("שגיאה\tעל המספר להיות בין 0 ל- 40")));
    const QString ini = run.env.ini();
    QCOMPARE(platform::ini::Contents::read(ini).intValue(QStringLiteral("bank sync"),
                                    QStringLiteral("nDigitsForConfirmComparison"), 0), 3);
    QCOMPARE(platform::ini::Contents::read(ini).intValue(QStringLiteral("bank sync"),
                                    QStringLiteral("maxDayDiffForMatch"), 0), 12);
}

void tst_matches_e2e::waitWindowWhileThePassesRun_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("found");
    QTest::newRow("1024x768, proposals") << QSize(1024, 768) << true;
    QTest::newRow("1280x1024, proposals") << QSize(1280, 1024) << true;
    QTest::newRow("1280x1024, nothing found") << QSize(1280, 1024) << false;
}

void tst_matches_e2e::waitWindowWhileThePassesRun()
{
    QFETCH(QSize, screen);
    QFETCH(bool, found);
    // Without the lines of match-lines.sql no line pairs with a bank row.
    testsupport::CoordRun run(kBankRows,
                              found ? testsupport::fixtureText(QStringLiteral("match-lines.sql")) : QString());
    run.screen = screen;
    const QString shots = testsupport::rendersDir() + QStringLiteral("/matches-wait-%1x%2%3")
                                                          .arg(screen.width())
                                                          .arg(screen.height())
                                                          .arg(found ? QString() : QStringLiteral("-none"));
    QStringList actions{QStringLiteral("click cmdBankCoordination"),
                        QStringLiteral("hold matches"),
                        QStringLiteral("click cmdGo"),
                        QStringLiteral("window frmWaitMessage"),
                        QStringLiteral("place frmWaitMessage ") + run.path(QStringLiteral("place.txt")),
                        // The window draws its look itself until its page has its text.
                        QStringLiteral("waitpage wb מחפש התאמות"),
                        QStringLiteral("page wb ") + run.path(QStringLiteral("wait.html")),
                        // The picture once the page has drawn its first frames.
                        QStringLiteral("wait 1500"),
                        QStringLiteral("screen ") + shots + QStringLiteral(".png"),
                        QStringLiteral("release matches"),
                        QStringLiteral("gone frmWaitMessage")};
    if (found)
        actions << QStringLiteral("window frmMatches")
                << QStringLiteral("property frmMatches decisions ooo")
                << QStringLiteral("focus cmdRefreshMatches")
                << QStringLiteral("screen ") + shots + QStringLiteral("-proposals.png")
                << QStringLiteral("click cmdCancel");
    // The main window takes the focus again: it is enabled.
    actions << QStringLiteral("focus msfgMain")
            << QStringLiteral("screen ") + shots + QStringLiteral("-after.png");
    for (const char* name : {"cmdGo", "lblFileName", "msfgMain"})
        actions << QStringLiteral("geometry %1 %2").arg(QLatin1String(name), run.path(QLatin1String(name) + QStringLiteral(".txt")));
    actions << QStringLiteral("text lblFileName ") + run.path(QStringLiteral("done.txt"));
    run.start(actions);
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY(QFile::exists(run.path(QStringLiteral("done.txt"))));
    QCOMPARE(messages.contains(QStringLiteral("התאמות\tלא נמצאו התאמות")), !found);

    QVERIFY(run.read(QStringLiteral("wait.html")).contains(QStringLiteral("מחפש התאמות")));
    // Over the main window, centred on it, wholly on the screen.
    const auto place = testsupport::ProgramRun::rectLines(run.read(QStringLiteral("place.txt")));
    const QRect wait = place.value(QStringLiteral("window"));
    const QRect main = place.value(QStringLiteral("main"));
    QVERIFY2(main.contains(wait), qPrintable(testsupport::ProgramRun::rectText(wait)));
    QVERIFY(place.value(QStringLiteral("screen")).contains(wait));
    QVERIFY((wait.center() - main.center()).manhattanLength() <= 2);

    // The floating button, parked by the search, covers neither the file's name nor a line.
    const auto widget = [&run](const QString& name) {
        return testsupport::ProgramRun::rectLines(run.read(name + QStringLiteral(".txt"))).value(QStringLiteral("widget"));
    };
    const QRect button = widget(QStringLiteral("cmdGo"));
    QVERIFY(!button.isEmpty());
    for (const QString& below : {QStringLiteral("lblFileName"), QStringLiteral("msfgMain")})
        QVERIFY2(!button.intersects(widget(below)),
                 qPrintable(below + QLatin1Char(' ') + testsupport::ProgramRun::rectText(button)));
}

// A real search on a large case, the machine loaded: pictures of the screen every 250 ms from
// the click to the proposals. Once the wait window has shown, each picture shows it with its
// text and its ring, or the proposals: never an empty wait window, an empty matches window or
// nothing at all.
void tst_matches_e2e::aSignFromTheClickToTheProposals()
{
    const int limit = testsupport::testWaitLimit();
    testsupport::CoordRun run(kManyBankRows, kManyLines);
    run.screen = QSize(1024, 768);
    const QString prefix = run.path(QStringLiteral("search"));
    {
        const Load load;
        run.start({QStringLiteral("click cmdBankCoordination"),
                   QStringLiteral("click cmdGo"),
                   QStringLiteral("screens 250 frmMatches ") + prefix,
                   QStringLiteral("focus cmdRefreshMatches"),
                   QStringLiteral("click cmdCancel"),
                   QStringLiteral("focus msfgMain"),
                   QStringLiteral("text lblFileName ") + run.path(QStringLiteral("done.txt"))});
        QVERIFY(run.finished(std::max(90000, 12 * limit)));
    }
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY(QFile::exists(run.path(QStringLiteral("done.txt"))));

    const QStringList pictures = QDir(run.path(QString())).entryList({QStringLiteral("search-*.png")},
                                                                      QDir::Files, QDir::Name);
    QVERIFY(pictures.size() >= 2);
    QString seen;   // one letter a picture: n nothing, w wait window, b blank wait window, p proposals
    for (const QString& name : pictures) {
        const Sign sign = signIn(QImage(run.path(name)));
        seen += sign == Sign::WaitWithText ? QLatin1Char('w')
                : sign == Sign::BlankWait  ? QLatin1Char('b')
                : sign == Sign::Proposals  ? QLatin1Char('p')
                                           : QLatin1Char('n');
    }
    qInfo("pictures: %s", qPrintable(seen));
    // Kept for a look: the first wait window and the proposals.
    const auto keep = [&](QChar sign, const QString& as) {
        const int at = int(seen.indexOf(sign));
        if (at >= 0)
            QFile::copy(run.path(pictures[at]), testsupport::rendersDir() + QLatin1Char('/') + as);
    };
    QFile::remove(testsupport::rendersDir() + QStringLiteral("/matches-search-wait.png"));
    QFile::remove(testsupport::rendersDir() + QStringLiteral("/matches-search-proposals.png"));
    keep(QLatin1Char('w'), QStringLiteral("matches-search-wait.png"));
    keep(QLatin1Char('p'), QStringLiteral("matches-search-proposals.png"));
    // Nothing shows while the file is read again; from the first sign on there is always one.
    QVERIFY2(QRegularExpression(QStringLiteral("^n*w+p+$")).match(seen).hasMatch(), qPrintable(seen));
}

void tst_matches_e2e::longTextsGiveWayToFiguresAndPictures_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shown");
    for (const QSize& screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::newRow(size + ", one pair") << screen << 1 << QStringLiteral("2345") << QStringLiteral("2,345.00");
        // More proposals than the window shows at once: a vertical scroll bar takes its room.
        QTest::newRow(size + ", twelve pairs") << screen << 12 << QStringLiteral("2345") << QStringLiteral("2,345.00");
        QTest::newRow(size + ", twelve pairs of 10^12")
            << screen << 12 << QStringLiteral("999999999999.99") << QStringLiteral("999,999,999,999.99");
    }
}

void tst_matches_e2e::longTextsGiveWayToFiguresAndPictures()
{
    QFETCH(QSize, screen);
    QFETCH(int, pairs);
    QFETCH(QString, amount);
    QFETCH(QString, shown);
    testsupport::CoordRun run(longTextPairs(pairs, true, amount), longTextPairs(pairs, false, amount));
    run.screen = screen;
    const QString tag = QString::fromLatin1(QTest::currentDataTag())
                            .replace(QRegularExpression(QStringLiteral("[^0-9a-z]+")), QStringLiteral("-"));
    const QString shot = testsupport::rendersDir() + QStringLiteral("/matches-long-texts-%1.png").arg(tag);
    run.start({QStringLiteral("click cmdBankCoordination"), QStringLiteral("click cmdGo"),
               QStringLiteral("window frmMatches"), QStringLiteral("gone frmWaitMessage"),
               QStringLiteral("focus cmdRefreshMatches"),
               QStringLiteral("place frmMatches ") + run.path(QStringLiteral("place.txt")),
               QStringLiteral("js wb ") + kMeasureFit, QStringLiteral("waitpage wb data-fit="),
               QStringLiteral("shot frmMatches ") + shot,
               QStringLiteral("page wb ") + run.path(QStringLiteral("measured.html")),
               QStringLiteral("click cmdCancel"), QStringLiteral("focus msfgMain")});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    qInfo("rendered %s", qPrintable(shot));

    // The window stands on the screen.
    const auto place = testsupport::ProgramRun::rectLines(run.read(QStringLiteral("place.txt")));
    QVERIFY2(place.value(QStringLiteral("screen")).contains(place.value(QStringLiteral("window"))),
             qPrintable(testsupport::ProgramRun::rectText(place.value(QStringLiteral("window")))));
    // Every pair proposed, its figures and texts whole inside the view beside its pictures.
    const QString page = run.read(QStringLiteral("measured.html"));
    QCOMPARE(count(page, QStringLiteral("id=\"trDunmar\"")), pairs);
    QVERIFY(page.contains(shown));
    QVERIFY(page.contains(QStringLiteral("1234567890").repeated(4)));
    const int at = page.indexOf(QStringLiteral("data-fit=\""));
    QVERIFY(at >= 0);
    const QString fit = page.mid(at + 10, page.indexOf(QLatin1Char('"'), at + 10) - at - 10);
    QVERIFY2(fit == QStringLiteral("0:"), qPrintable(fit));
}

QTEST_MAIN(tst_matches_e2e)
#include "tst_matches_e2e.moc"
