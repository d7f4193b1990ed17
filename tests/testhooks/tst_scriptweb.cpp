// The test script's web actions on a web view of the process: "js" runs a script in the current
// document (a click on a link), "page" writes the document's HTML as it is then; a script whose
// click opens a modal dialog is done when the dialog opens, so the next action acts in it; a
// "javascript:" link that the script clicks has run its script, and the owner heard its click,
// before the next action; a script that finds nothing to act on, or does not parse, stops the
// script with the page's words.
#include "testhooks/TestScript.h"
#include "shell/clsForward.h"
#include "shell/frmMain.h"
#include "support/ForwardHook.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineView>
#include <QTest>

namespace {

// A page whose clicks reach handler through a forwarder, as the report pages' do: ask(v) puts v
// in theID and clicks the notifier, and the link "slow" does that from a link script that keeps
// the page busy first (as a busy machine does).
struct ForwardedPage {
    QWebEngineView view;
    clsForward forward;

    explicit ForwardedPage(clsForward::Handler handler)
    {
        view.setObjectName(QStringLiteral("wbReport"));
        forward.Set_Destination(std::move(handler));
        forward.attach(view.page());
    }

    // Loads the page and hooks its notifier; false when either did not happen in time.
    bool load()
    {
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.setHtml(QStringLiteral(
            "<html><body><input type=hidden id=theID>"
            "<input type=button style='display: none' id=notifier>"
            "<a id=slow href=\"javascript:slowAsk('cnv 2')\">slow</a>"
            "<script>function ask(v) { document.getElementById('theID').value = v; "
            "document.getElementById('notifier').click(); }"
            "function slowAsk(v) { for (var t = Date.now(); Date.now() - t < 400;) {} ask(v); }"
            "</script></body></html>"));
        view.show();
        return loaded.wait(testsupport::testWaitLimit()) && loaded.first().first().toBool()
               && testsupport::hookWithRetries(forward);
    }
};

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class tst_scriptweb : public QObject {
    Q_OBJECT
private slots:
    void linkClickThenPage();
    void scriptThatOpensAModal();
    void linkScriptHeardBeforeTheNextAction();
    void scriptThatFindsNothingIsRefused_data();
    void scriptThatFindsNothingIsRefused();
};

void tst_scriptweb::linkClickThenPage()
{
    testsupport::TestEnv env;
    frmMain w;   // the script's window; the page is in a window of its own
    QWebEngineView view;
    view.setObjectName(QStringLiteral("wbReport"));
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.setHtml(QStringLiteral(
        "<html><body><p id='state'>before</p>"
        "<a id='go' href='#' onclick=\"document.getElementById('state').textContent='after &amp; "
        "&lt;done&gt;';return false;\">go</a></body></html>"));
    view.show();
    QVERIFY(loaded.wait(testsupport::testWaitLimit()));
    QVERIFY(loaded.first().first().toBool());

    const QString path = env.data + QStringLiteral("/page.html");
    testhooks::TestScript script(
        w, {QStringLiteral("page wbReport ") + env.data + QStringLiteral("/first.html"),
            QStringLiteral("js wbReport document.getElementById('go').click()"),
            QStringLiteral("page wbReport ") + path});
    WAIT_VERIFY(script.finished());

    QFile first(env.data + QStringLiteral("/first.html"));
    QVERIFY(first.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(first.readAll()).contains(QStringLiteral(">before<")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The document as it is after the click, its text escaped as HTML.
    QVERIFY2(html.contains(QStringLiteral("after &amp; &lt;done&gt;")), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral(">before<")));
}

// The page's click reaches its owner through the forwarder, as the report pages' links do, and
// the owner opens a modal dialog; the script's next action closes it.
void tst_scriptweb::scriptThatOpensAModal()
{
    testsupport::TestEnv env;
    frmMain w;
    QStringList handled;
    int closedBy = -1;
    ForwardedPage page([&](const QString& value) {
        handled << value;
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("dlgAsked"));
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setObjectName(QStringLiteral("cmdAskedOK"));
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // A script that never reaches the dialog fails the test instead of holding it open.
        QTimer::singleShot(testsupport::wholeRunLimit(), &dialog, &QDialog::reject);
        closedBy = dialog.exec();
    });
    QVERIFY(page.load());

    testhooks::TestScript script(w, {QStringLiteral("js wbReport ask('cnv 1')"),
                                   QStringLiteral("click cmdAskedOK")});
    WAIT_VERIFY(script.finished());
    WAIT_COMPARE(closedBy, int(QDialog::Accepted));
    QCOMPARE(handled, QStringList{QStringLiteral("cnv 1")});
}

// The browser runs a "javascript:" link's script after the click, as a task of its own, and the
// page's click reaches the owner after that: the act waits for both, so that the next action sees
// what the click did (the report's Close is clicked only once the cell's copy has disabled the
// window). The link keeps its own address.
void tst_scriptweb::linkScriptHeardBeforeTheNextAction()
{
    testsupport::TestEnv env;
    frmMain w;
    QLabel heard(QStringLiteral("nothing"));
    heard.setObjectName(QStringLiteral("lblHeard"));
    heard.show();
    ForwardedPage page([&heard](const QString& value) { heard.setText(value); });
    QVERIFY(page.load());

    const QString said = env.data + QStringLiteral("/heard.txt");
    const QString html = env.data + QStringLiteral("/page.html");
    testhooks::TestScript script(w, {QStringLiteral("js wbReport document.getElementById('slow').click()"),
                                     QStringLiteral("text lblHeard ") + said,
                                     QStringLiteral("page wbReport ") + html});
    WAIT_VERIFY(script.finished());
    WAIT_VERIFY(QFile::exists(html));
    QCOMPARE(readFile(said).trimmed(), QStringLiteral("cnv 2"));
    QVERIFY2(readFile(html).contains(QStringLiteral("href=\"javascript:slowAsk('cnv 2')\"")), qPrintable(readFile(html)));
}

// A script that finds no element or link to act on, or that does not parse, stops the script
// with the page's own words for it; the actions after it are not done.
void tst_scriptweb::scriptThatFindsNothingIsRefused_data()
{
    QTest::addColumn<QString>("js");
    QTest::addColumn<QString>("said");
    QTest::newRow("no element of that id") << QStringLiteral("document.getElementById('none').click()")
                                           << QStringLiteral("TypeError: Cannot read properties of null (reading 'click')");
    QTest::newRow("no second such link")
        << QStringLiteral("Array.from(document.querySelectorAll('a')).filter(function(a){return a.id=='slow';})[1].click()")
        << QStringLiteral("TypeError: Cannot read properties of undefined (reading 'click')");
    QTest::newRow("no such function in the page") << QStringLiteral("acceptClicked(1)")
                                                  << QStringLiteral("ReferenceError: acceptClicked is not defined");
    QTest::newRow("words that do not parse") << QStringLiteral("document.getElementById('slow').click(")
                                             << QStringLiteral("the page ran no script: its words do not parse");
}

void tst_scriptweb::scriptThatFindsNothingIsRefused()
{
    QFETCH(QString, js);
    QFETCH(QString, said);
    testsupport::TestEnv env;
    const QString log = env.data + QStringLiteral("/messages.txt");
    qputenv("DUNMAR_MESSAGE_LOG", log.toLocal8Bit());
    const auto unset = qScopeGuard([] { qunsetenv("DUNMAR_MESSAGE_LOG"); });
    frmMain w;
    QStringList handled;
    ForwardedPage page([&handled](const QString& value) { handled << value; });
    QVERIFY(page.load());

    const QString after = env.data + QStringLiteral("/after.html");
    testhooks::TestScript script(w, {QStringLiteral("js wbReport ") + js, QStringLiteral("page wbReport ") + after});
    WAIT_VERIFY(script.finished());
    const QString messages = readFile(log);
    QVERIFY2(messages.contains(QStringLiteral("script: cannot js wbReport %1: refused (").arg(js)), qPrintable(messages));
    QVERIFY2(messages.contains(said), qPrintable(messages));
    QVERIFY(!QFile::exists(after));
    QVERIFY(handled.isEmpty());
}

QTEST_MAIN(tst_scriptweb)
#include "tst_scriptweb.moc"
