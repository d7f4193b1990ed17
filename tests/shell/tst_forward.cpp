// The page-event forwarder: dispatch by name, and clicks on a real page reaching their owner.
#include "shell/clsForward.h"
#include "support/ForwardHook.h"
#include "support/TestWaits.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

// An owner window's handlers, as the report windows have them.
class Owner : public QObject {
    Q_OBJECT
public:
    // Each handler adds its own prefix and the text it got, so this one list shows which handler
    // ran, with what and in what order.
    QStringList calls;
    // Has to be set before reportEventHandler can report a text; while it is null that handler
    // records "report:?".
    clsForward* forwarder = nullptr;
public slots:
    // The tests name these handlers as strings, so a renamed one still compiles and has to be
    // renamed in those strings too.
    void clickEventHandler(const QString& value) { calls << "click:" + value; }
    void listEventHandler(const QString& value) { calls << "list:" + value; }
    // A handler without arguments reads the text from its forwarder.
    void reportEventHandler() { calls << "report:" + (forwarder ? forwarder->value() : "?"); }
};

// The page's fire(v) stores v in the hidden input and then clicks the undisplayed notifier button.
// The id goes unescaped into both the markup and the script, so it must be a plain word. Without
// the button the page still loads.
QString page(const QString& inputId, bool withButton = true)
{
    QString html = "<html><body><p>page</p><input type=hidden id=" + inputId + ">";
    if (withButton)
        html += "<input type=button style='display: none' id=notifier>";
    html += "<script>function fire(v) { document.getElementById('" + inputId
            + "').value = v; document.all.notifier.click(); }</script></body></html>";
    return html;
}

bool load(QWebEngineView& view, const QString& html)
{
    // The spy exists before the load starts, so the signal cannot be missed; a timeout and a
    // failed load both give false.
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.setHtml(html, QUrl("about:blank"));
    return loaded.wait(testsupport::testWaitLimit()) && loaded.at(0).at(0).toBool();
}

// Returns once the script has run, which may be before its click has reached the owner; callers
// therefore wait for the calls separately.
void runInPage(QWebEngineView& view, const QString& js)
{
    bool done = false;
    view.page()->runJavaScript(js, [&done](const QVariant&) { done = true; });
    WAIT_VERIFY(done);
}

// Whether the page's notifier carries the mark of a hooked button.
bool markedHooked(QWebEngineView& view)
{
    QVariant result;
    bool done = false;
    view.page()->runJavaScript("document.getElementById('notifier').hasAttribute('data-forwarded')",
                               [&](const QVariant& v) { result = v; done = true; });
    testsupport::waitUntil([&done] { return done; });
    return result.toBool();
}

} // namespace

// The first tests call the forwarder directly, with no page. The others go through a real page in
// a fixed order: destination, attach, load, hook, click.
class TestForward : public QObject {
    Q_OBJECT
private slots:
    void dispatch_data();
    void dispatch();
    void destroyedTargetIsNotCalled();

    void clickReachesOwnerOnlyOnceHooked_data();
    void clickReachesOwnerOnlyOnceHooked();
    void pageWithoutButtonIsNotHooked();
    void twoForwardersAreIndependent();
    void rebuiltPageIsHookedAgain();
};

void TestForward::dispatch_data()
{
    QTest::addColumn<QString>("method");   // empty: never given a destination
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("called");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("no destination") << "" << "5" << false << QStringList{};
    QTest::newRow("handler with the text") << "clickEventHandler" << "12" << true
                                           << QStringList{"click:12"};
    QTest::newRow("handler reads the forwarder") << "reportEventHandler" << "3 4 5" << true
                                                 << QStringList{"report:3 4 5"};
    // A destination is set here, yet the result is false: it tells whether a handler was called,
    // not whether a target was given.
    QTest::newRow("unknown handler") << "noSuchHandler" << "1" << false << QStringList{};
    QTest::newRow("hebrew text") << "listEventHandler" << "בנק 2" << true
                                 << QStringList{"list:בנק 2"};
    // An empty text is still a call, so the handler runs and records just "click:".
    QTest::newRow("empty text") << "clickEventHandler" << "" << true << QStringList{"click:"};
}

void TestForward::dispatch()
{
    QFETCH(QString, method);
    QFETCH(QString, value);
    QFETCH(bool, called);
    QFETCH(QStringList, calls);
    Owner owner;
    clsForward f;
    owner.forwarder = &f;
    QVERIFY(!f.isEnabled());
    if (!method.isEmpty())
        f.Set_Destination(&owner, method);
    QCOMPARE(f.My_Default_Method(value), called);
    QCOMPARE(owner.calls, calls);
}

void TestForward::destroyedTargetIsNotCalled()
{
    clsForward f;
    {
        // The inner scope ends the owner while the forwarder lives on with it as its destination.
        Owner owner;
        f.Set_Destination(&owner, "clickEventHandler");
    }
    QVERIFY(!f.My_Default_Method("1"));

    QStringList got;
    f.Set_Destination([&got](const QString& v) { got << v; });
    QVERIFY(f.My_Default_Method("9"));
    QCOMPARE(got, QStringList{"9"});
    // Clears the destination: the next text is refused and the list keeps only the "9".
    f.Class_Initialize();
    QVERIFY(!f.My_Default_Method("10"));
    QCOMPARE(got, QStringList{"9"});
}

void TestForward::clickReachesOwnerOnlyOnceHooked_data()
{
    QTest::addColumn<QString>("inputId");
    QTest::newRow("theID") << "theID";
    QTest::newRow("theRowIndx") << "theRowIndx";
}

void TestForward::clickReachesOwnerOnlyOnceHooked()
{
    QFETCH(QString, inputId);
    Owner owner;
    QWebEngineView view;
    clsForward f;
    f.Set_Destination(&owner, "clickEventHandler");
    f.attach(view.page());
    QVERIFY(load(view, page(inputId)));

    // Before the hook a click does nothing.
    runInPage(view, "fire('1')");
    // A click that must have no effect gives nothing to wait for, so a fixed pause gives a stray
    // call time to arrive.
    QTest::qWait(200);
    QCOMPARE(owner.calls, QStringList{});
    QVERIFY(!markedHooked(view));

    QVERIFY(testsupport::hookWithRetries(f));
    QVERIFY(markedHooked(view));
    runInPage(view, "fire('7 2')");
    WAIT_COMPARE(owner.calls, QStringList{"click:7 2"});
    // Hooking again does not double the handler.
    QVERIFY(testsupport::hookWithRetries(f));
    runInPage(view, "fire('8')");
    WAIT_COMPARE(owner.calls, (QStringList{"click:7 2", "click:8"}));
    // The comparison above passes as soon as the list matches; a doubled handler's second call
    // could come just after, and this pause lets it show.
    QTest::qWait(200);
    QCOMPARE(owner.calls.size(), 2);
}

void TestForward::pageWithoutButtonIsNotHooked()
{
    Owner owner;
    QWebEngineView view;
    clsForward f;
    f.Set_Destination(&owner, "clickEventHandler");
    f.attach(view.page());
    QVERIFY(load(view, page("theID", false)));
    QVERIFY(!testsupport::hookWithRetries(f, 10));
}

void TestForward::twoForwardersAreIndependent()
{
    Owner owner;
    QWebEngineView listView, reportView;
    clsForward list, report;
    // reportEventHandler takes its text from this forwarder, so "report:b" below proves that the
    // second page's text went to its own forwarder.
    owner.forwarder = &report;
    list.Set_Destination(&owner, "listEventHandler");
    report.Set_Destination(&owner, "reportEventHandler");
    list.attach(listView.page());
    report.attach(reportView.page());
    QVERIFY(load(listView, page("theID")));
    QVERIFY(load(reportView, page("theID")));
    QVERIFY(testsupport::hookWithRetries(list));
    QVERIFY(testsupport::hookWithRetries(report));
    runInPage(listView, "fire('a')");
    WAIT_COMPARE(owner.calls, QStringList{"list:a"});
    runInPage(reportView, "fire('b')");
    WAIT_COMPARE(owner.calls, (QStringList{"list:a", "report:b"}));
    // The later click on the other page has left this forwarder's text alone.
    QCOMPARE(list.value(), QString("a"));
}

void TestForward::rebuiltPageIsHookedAgain()
{
    Owner owner;
    QWebEngineView view;
    clsForward f;
    f.Set_Destination(&owner, "clickEventHandler");
    f.attach(view.page());
    QVERIFY(load(view, page("theID")));
    QVERIFY(testsupport::hookWithRetries(f));
    // The second load replaces the document and, with it, the hooked button. The forwarder keeps
    // its destination and page, so only the hook has to be repeated.
    QVERIFY(load(view, page("theID")));
    runInPage(view, "fire('old hook gone')");
    QTest::qWait(200);
    QCOMPARE(owner.calls, QStringList{});
    QVERIFY(testsupport::hookWithRetries(f));
    runInPage(view, "fire('3')");
    WAIT_COMPARE(owner.calls, QStringList{"click:3"});
}

QTEST_MAIN(TestForward)
#include "tst_forward.moc"
