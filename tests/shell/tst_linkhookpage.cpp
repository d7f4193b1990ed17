// The page of the program's web views: an address the hook handles is not followed, and no other
// address a page asks for is either (a local file, another page, a web address); the view stays
// on the page the program loaded, and the program itself may still load any page. A page reads
// the files of its own folder only, and a page without one reads none.
#include "shell/LinkHookPage.h"
#include "support/PageReads.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

namespace {

bool write(const QString& path, const QByteArray& html)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(html) == html.size();
}

void runInPage(QWebEnginePage& page, const QString& js)
{
    bool done = false;
    page.runJavaScript(js, [&done](const QVariant&) { done = true; });
    WAIT_VERIFY(done);
}

} // namespace

class TestLinkHookPage : public QObject {
    Q_OBJECT
private slots:
    void followsOnlyItsOwnPage_data();
    void followsOnlyItsOwnPage();
    void pagesStayWhereTheProgramPutThem_data();
    void pagesStayWhereTheProgramPutThem();
    void readsOnlyItsOwnFolder_data();
    void readsOnlyItsOwnFolder();
};

void TestLinkHookPage::followsOnlyItsOwnPage_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<bool>("follows");
    const QString page = QStringLiteral("file:///tmp/x/report.htm");
    QTest::newRow("the page again") << page << page << true;
    QTest::newRow("a mark in the page") << page + "#row5" << page << true;
    QTest::newRow("the page from a mark") << page << page + "#top" << true;
    QTest::newRow("a system file") << "file:///etc/passwd" << page << false;
    QTest::newRow("a file beside the page") << "file:///tmp/x/other.htm" << page << false;
    QTest::newRow("the page with a query") << page + "?a=1" << page << false;
    QTest::newRow("a web address") << "http://example.com/report.htm" << page << false;
    QTest::newRow("a secure web address") << "https://example.com/" << page << false;
    QTest::newRow("nothing loaded yet") << "file:///etc/passwd" << "" << false;
    QTest::newRow("a page from memory") << "file:///etc/passwd" << "data:text/html,<p>x</p>" << false;
    QTest::newRow("blank") << "about:blank" << page << false;
}

void TestLinkHookPage::followsOnlyItsOwnPage()
{
    QFETCH(QString, url);
    QFETCH(QString, loaded);
    QFETCH(bool, follows);
    QCOMPARE(mayFollowFromPage(QUrl(url), QUrl(loaded)), follows);
}

void TestLinkHookPage::pagesStayWhereTheProgramPutThem_data()
{
    QTest::addColumn<QString>("script");   // what the page does
    QTest::newRow("a link the hook handles") << "document.getElementById('day').click()";
    QTest::newRow("a location the hook handles") << "document.getElementById('script').click()";
    QTest::newRow("a link to another page") << "document.getElementById('other').click()";
    QTest::newRow("a location on a system file") << "location.href='file:///etc/passwd'";
    QTest::newRow("a web address") << "location.href='http://127.0.0.1:9/x.html'";
    QTest::newRow("a form") << "document.getElementById('form').submit()";
}

void TestLinkHookPage::pagesStayWhereTheProgramPutThem()
{
    QFETCH(QString, script);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The addresses exist, so following one would load a page.
    QVERIFY(write(dir.filePath("start.html"),
                  "<html><body><p>start</p>"
                  "<a id=day href='blabla15.html'>day</a>"
                  "<a id=script href='#' onclick=\"location.href='blabla16.html'; return false\">s</a>"
                  "<a id=other href='other.html'>other</a>"
                  "<form id=form action='other.html'></form>"
                  "<a id=last href='blabla99.html'>last</a></body></html>"));
    for (const char* name : {"blabla15.html", "blabla16.html", "other.html", "blabla99.html", "next.html"})
        QVERIFY(write(dir.filePath(name), QByteArray("<html><body>") + name + "</body></html>"));

    QWebEngineView view;
    QStringList asked;
    auto* page = new LinkHookPage(
        [&asked](const QUrl& url) {
            asked << url.fileName();
            return url.fileName().startsWith(QLatin1String("blabla"));
        },
        &view);
    view.setPage(page);
    // The pages that loaded, in order (a refused navigation ends as a failed load).
    QStringList shown;
    connect(page, &QWebEnginePage::loadFinished, this, [&shown, page](bool ok) {
        if (ok)
            shown << page->url().fileName();
    });
    view.load(QUrl::fromLocalFile(dir.filePath("start.html")));
    WAIT_COMPARE(shown, QStringList{"start.html"});

    runInPage(*page, script);
    // A handled link after it: once the hook is asked for it, the page's request before it has
    // been decided.
    runInPage(*page, QStringLiteral("document.getElementById('last').click()"));
    WAIT_VERIFY(asked.contains(QStringLiteral("blabla99.html")));
    QCOMPARE(shown, QStringList{"start.html"});
    QCOMPARE(page->url().fileName(), QStringLiteral("start.html"));
    bool stillThere = false;
    page->toPlainText([&stillThere](const QString& text) { stillThere = text.startsWith(QLatin1String("start")); });
    WAIT_VERIFY(stillThere);

    // The program sends the view to another page: it goes.
    view.load(QUrl::fromLocalFile(dir.filePath("next.html")));
    WAIT_COMPARE(shown, (QStringList{"start.html", "next.html"}));
}

// A page in own/ (its folder, or no folder) reads a file by fetch or XMLHttpRequest: only the
// files in its folder come back. A neighbour holds "secret".
void TestLinkHookPage::readsOnlyItsOwnFolder_data()
{
    QTest::addColumn<bool>("ownFolder");    // the page may read own/
    QTest::addColumn<QString>("target");    // under the test's folder, or an absolute path
    QTest::addColumn<bool>("xhr");          // XMLHttpRequest instead of fetch
    QTest::addColumn<QString>("expected");
    QTest::newRow("a file in its folder") << true << "own/data.txt" << false << "inside";
    QTest::newRow("a file below its folder") << true << "own/sub/deeper.txt" << true << "deeper";
    QTest::newRow("a system file") << true << "/etc/passwd" << false << "refused";
    QTest::newRow("a system file by XMLHttpRequest") << true << "/etc/passwd" << true << "refused";
    QTest::newRow("a neighbour's file") << true << "other/secret.txt" << false << "refused";
    QTest::newRow("out of its folder by ..") << true << "own/sub/../../other/secret.txt" << false
                                            << "refused";
    QTest::newRow("a link out of its folder") << true << "own/link.txt" << true << "refused";
    QTest::newRow("a folder whose name starts the same") << true << "own2/data.txt" << false
                                                        << "refused";
    QTest::newRow("no folder: not even its own") << false << "own/data.txt" << false << "refused";
}

void TestLinkHookPage::readsOnlyItsOwnFolder()
{
    QFETCH(bool, ownFolder);
    QFETCH(QString, target);
    QFETCH(bool, xhr);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* folder : {"own/sub", "other", "own2"})
        QVERIFY(QDir(dir.path()).mkpath(QLatin1String(folder)));
    QVERIFY(write(dir.filePath("own/page.html"), "<html><body>page</body></html>"));
    QVERIFY(write(dir.filePath("own/data.txt"), "inside"));
    QVERIFY(write(dir.filePath("own/sub/deeper.txt"), "deeper"));
    QVERIFY(write(dir.filePath("other/secret.txt"), "secret"));
    QVERIFY(write(dir.filePath("own2/data.txt"), "secret"));
    QVERIFY(QFile::link(dir.filePath("other/secret.txt"), dir.filePath("own/link.txt")));

    QWebEngineView view;
    LinkHookPage::guard(&view, ownFolder ? dir.filePath("own") : QString());
    bool loaded = false;
    connect(view.page(), &QWebEnginePage::loadFinished, this, [&loaded](bool ok) { loaded = ok; });
    view.load(QUrl::fromLocalFile(dir.filePath("own/page.html")));
    WAIT_VERIFY(loaded);

    const QString path = target.startsWith(QLatin1Char('/')) ? target : dir.path() + QLatin1Char('/') + target;
    const QString url = QStringLiteral("file://") + path;
    QCOMPARE(testsupport::readInPage(*view.page(), url,
                                     xhr ? testsupport::PageRead::Xhr : testsupport::PageRead::Fetch),
             expected);
}

QTEST_MAIN(TestLinkHookPage)
#include "tst_linkhookpage.moc"
