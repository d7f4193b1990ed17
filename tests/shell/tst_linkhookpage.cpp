// The browser page whose navigations a hook may take over: an address the hook handles is not
// followed (the page stays), any other address loads as usual.
#include "shell/LinkHookPage.h"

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
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
}

} // namespace

class TestLinkHookPage : public QObject {
    Q_OBJECT
private slots:
    void handledAddressesAreNotFollowed_data();
    void handledAddressesAreNotFollowed();
};

void TestLinkHookPage::handledAddressesAreNotFollowed_data()
{
    QTest::addColumn<QString>("link");   // the element clicked first
    QTest::addColumn<bool>("handled");
    QTest::newRow("a link the hook handles") << QStringLiteral("day") << true;
    QTest::newRow("a location the hook handles") << QStringLiteral("script") << true;
    QTest::newRow("a link the hook leaves") << QStringLiteral("other") << false;
}

void TestLinkHookPage::handledAddressesAreNotFollowed()
{
    QFETCH(QString, link);
    QFETCH(bool, handled);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The handled addresses exist, so following one would load a page.
    QVERIFY(write(dir.filePath("start.html"),
                  "<html><body><p>start</p>"
                  "<a id=day href='blabla15.html'>day</a>"
                  "<a id=script href='#' onclick=\"location.href='blabla16.html'; return false\">s</a>"
                  "<a id=other href='other.html'>other</a>"
                  "<a id=next href='next.html'>next</a></body></html>"));
    for (const char* name : {"blabla15.html", "blabla16.html", "other.html", "next.html"})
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
    QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList{"start.html"}, 60000);

    runInPage(*page, QStringLiteral("document.getElementById('%1').click()").arg(link));
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 30000);   // the start page, then the click
    if (!handled) {
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QStringList{"start.html", "other.html"}), 30000);
        return;
    }
    // Still on the start page: its next link works and is the only page loaded since.
    runInPage(*page, QStringLiteral("document.getElementById('next').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(shown, (QStringList{"start.html", "next.html"}), 30000);
    QCOMPARE(asked.size(), 3);
}

QTEST_MAIN(TestLinkHookPage)
#include "tst_linkhookpage.moc"
