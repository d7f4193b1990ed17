// The match page as written: escaped texts, colours by quality, carried-over accepted proposals
// pressed and hidden, nothing loaded from outside; the events the page may report; the size of
// the browser for few and many proposals.
#include "coordination/MatchPage.h"

#include <QRegularExpression>
#include <QTest>

using namespace coordination;

namespace {

// Builds a page of found + carried proposals whose first `found` are the new ones and whose rest
// stand for the carried-over. The rows share the same cell texts, so a test can look for a text
// without caring which row it came from.
MatchPageContent content(int found, int carried)
{
    MatchPageContent c;
    c.k = found;
    for (int i = 0; i < found + carried; ++i) {
        // Quality runs round 0 to 4, the grid rows count up from 10 and 20: content(5, 2) gives
        // qualities 0, 1, 2, 3, 4, 0, 1.
        c.proposals << MatchProposal{i % 5, 10 + i, 20 + i};
        c.lineCells << QStringList{QStringLiteral("1+"), QStringLiteral("06/03/2024"),
                                   QStringLiteral("904321"), QStringLiteral("ספק \"א\" & בנו"),
                                   QString(), QStringLiteral("640.00")};
        // Bank texts that would close their cell and run a script, or start one from a failing
        // picture, if they reached the page as markup.
        c.bankCells << QStringList{QString(), QStringLiteral("06/03/2024"),
                                   QStringLiteral("</td><script>alert(1)</script>"),
                                   QStringLiteral("<img src=x onerror=alert(1)>"), QString(),
                                   QStringLiteral("640.00")};
    }
    c.headers = QStringList{QStringLiteral("סיווג"), QStringLiteral("תאריך"),
                            QStringLiteral("אסמכתא"), QStringLiteral("פירוט"),
                            QStringLiteral("הכנסה"), QStringLiteral("הוצאה")};
    c.columnTwips = {600, 1200, 1050, 3000, 1200, 1200};
    c.imagesUrl = QStringLiteral("file:///opt/dunmar/images/");
    return c;
}

// Counts the matches of a regular expression, not of a plain text, so parentheses in a pattern
// need their backslash.
int count(const QString& html, const QString& pattern)
{
    return int(html.count(QRegularExpression(pattern)));
}

} // namespace

class tst_matchpage : public QObject {
    Q_OBJECT
private slots:
    void textsAreEscaped();
    void rowsColouredByQualityAndCarriedOverPressed();
    void loadsNothingFromOutside();
    void pageEvents_data();
    void pageEvents();
    void browserSize_data();
    void browserSize();
};

void tst_matchpage::textsAreEscaped()
{
    const QString html = matchPageHtml(content(1, 0));
    QVERIFY(!html.contains(QStringLiteral("<img src=x")));
    QVERIFY(!html.contains(QStringLiteral("<script>alert")));
    // The trailing &nbsp; is the page's own: it must stay a real entity while the text before it
    // is escaped.
    QVERIFY(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;&nbsp;")));
    QVERIFY(html.contains(QStringLiteral("&lt;/td&gt;&lt;script&gt;alert(1)&lt;/script&gt;")));
    QVERIFY(html.contains(QStringLiteral("ספק &quot;א&quot; &amp; בנו&nbsp;")));
}

void tst_matchpage::rowsColouredByQualityAndCarriedOverPressed()
{
    // Five found (qualities 0 to 4) and two carried over.
    const QString html = matchPageHtml(content(5, 2));
    QCOMPARE(count(html, QStringLiteral("<tr id=\"trDunmar\"")), 7);
    QCOMPARE(count(html, QStringLiteral("<tr id=\"trBank\"")), 7);
    QCOMPARE(count(html, QStringLiteral("<tr id=\"trSpace\"")), 7);
    // The four colour counts add up to 14, two coloured rows for each of the seven proposals.
    QCOMPARE(count(html, QStringLiteral("bgclr=\"#9999FF\"")), 2);
    QCOMPARE(count(html, QStringLiteral("bgclr=\"#BBBBFF\"")), 4);
    QCOMPARE(count(html, QStringLiteral("bgclr=\"#DDDDFF\"")), 4);
    QCOMPARE(count(html, QStringLiteral("bgclr=\"#AAFFAA\"")), 4);
    // The carried-over rows are hidden and start accepted: accept pressed shown, accept hidden.
    QCOMPARE(count(html, QStringLiteral("display: none;\"")), 4);
    // [^>]* keeps the match inside one tag, and the tag has to end right after onclick, so a
    // picture with a style after it does not count. The single \d is enough for up to nine
    // proposals.
    QCOMPARE(count(html, QStringLiteral("id=\"imgAcceptPressed\"[^>]*onclick=\"acceptPressedClicked\\(\\d\\)\">")), 2);
    QCOMPARE(count(html, QStringLiteral("id=\"imgAccept\"[^>]*acceptClicked\\(\\d\\)\" style=\"display: none\">")), 2);
    // The page numbers its proposals from 1, so 7 is the last one, carried over and still open to
    // rejection.
    QVERIFY(html.contains(QStringLiteral("onclick=\"rejectClicked(7)\"")));
    // With every row shown, nothing starts hidden but the pressed pictures.
    MatchPageContent all = content(5, 2);
    all.showAll = true;
    const QString shown = matchPageHtml(all);
    // The semicolon tells the rows' style from that of the pictures, which end in "display: none"
    // without one.
    QCOMPARE(count(shown, QStringLiteral("display: none;\"")), 0);
    QVERIFY(shown.contains(QStringLiteral("id=\"chkShowAllRows\" style=\"display: none\" checked")));
}

void tst_matchpage::loadsNothingFromOutside()
{
    const QString html = matchPageHtml(content(3, 0));
    QVERIFY(html.contains(QStringLiteral("Content-Security-Policy\" content=\"default-src 'none'")));
    const QRegularExpression src(QStringLiteral("src=\"([^\"]*)\""));
    int sources = 0;
    // The call to next() in the body moves the iterator on, the loop header only counts.
    for (auto it = src.globalMatch(html); it.hasNext(); ++sources)
        QVERIFY(it.next().captured(1).startsWith(QStringLiteral("file:///opt/dunmar/images/")));
    // Four pictures for each of three proposals and two for the page, 14 in all. Without this
    // count the loop would also pass on a page where no src was found.
    QCOMPARE(sources, 2 + 3 * 4);
}

void tst_matchpage::pageEvents_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("proposal");   // 0: refused
    QTest::addColumn<int>("decision");
    QTest::newRow("accepted") << "3 accepted" << 3 << int(MatchDecision::Accepted);
    QTest::newRow("rejected") << "1 rejected" << 1 << int(MatchDecision::Rejected);
    QTest::newRow("open again") << "4 open" << 4 << int(MatchDecision::Open);
    QTest::newRow("beyond the last") << "5 accepted" << 0 << 0;
    QTest::newRow("zero") << "0 accepted" << 0 << 0;
    QTest::newRow("negative") << "-1 rejected" << 0 << 0;
    QTest::newRow("unknown word") << "2 maybe" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("extra text") << "2 accepted x" << 0 << 0;
}

void tst_matchpage::pageEvents()
{
    QFETCH(QString, value);
    QFETCH(int, proposal);
    QFETCH(int, decision);
    // With four proposals on the page "4 open" is the last one taken and "5 accepted" the first
    // refused.
    const auto e = parseMatchPageEvent(value, 4);
    // A refused value has proposal 0 and must give no event at all; its decision column is then
    // not looked at.
    QCOMPARE(e.has_value(), proposal > 0);
    if (e) {
        QCOMPARE(e->first, proposal);
        QCOMPARE(int(e->second), decision);
    }
}

void tst_matchpage::browserSize_data()
{
    QTest::addColumn<int>("proposals");
    QTest::addColumn<int>("height");
    // A fixed 72 and 45 for each proposal, times 15: one gives 1755, nine give 7155, and twelve
    // stay at 7155.
    QTest::newRow("one: short") << 1 << 15 * (72 + 45);
    QTest::newRow("nine") << 9 << 15 * (72 + 45 * 9);
    QTest::newRow("twelve: nine shown, the rest scrolled") << 12 << 15 * (72 + 45 * 9);
}

void tst_matchpage::browserSize()
{
    QFETCH(int, proposals);
    QFETCH(int, height);
    const MatchBrowserSize s = matchBrowserSize({600, 1200, 1050, 3000, 1200, 1200}, proposals);
    // 8250 is the sum of the six column widths, the other terms are fixed; the width is 10930
    // whatever the number of proposals.
    QCOMPARE(s.width, 630 + 8250 + 1725 + 325);
    QCOMPARE(s.height, height);
}

// The class with Q_OBJECT stands in this source file, so the code moc generates for it is included
// below, after the class is declared.
QTEST_MAIN(tst_matchpage)
#include "tst_matchpage.moc"
