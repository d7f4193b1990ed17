// The test script's web actions on a web view of the process: "js" runs a script in the current
// document (a click on a link), "page" writes the document's HTML as it is then; a script whose
// click opens a modal dialog is done when the dialog opens, so the next action acts in it.
#include "testhooks/TestScript.h"
#include "platform/Lifetime.h"
#include "shell/clsForward.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QTest>

class tst_scriptweb : public QObject {
    Q_OBJECT
private slots:
    void linkClickThenPage();
    void scriptThatOpensAModal();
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
    QWebEngineView view;
    view.setObjectName(QStringLiteral("wbReport"));
    QStringList handled;
    int closedBy = -1;
    clsForward forward;
    forward.Set_Destination([&](const QString& value) {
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
    forward.attach(view.page());
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.setHtml(QStringLiteral(
        "<html><body><input type=hidden id=theID>"
        "<input type=button style='display: none' id=notifier>"
        "<script>function ask(v) { document.getElementById('theID').value = v; "
        "document.getElementById('notifier').click(); }</script></body></html>"));
    view.show();
    QVERIFY(loaded.wait(testsupport::testWaitLimit()));
    bool hooked = false;
    for (QDeadlineTimer limit(testsupport::testWaitLimit()); !hooked && !limit.hasExpired();) {
        int state = -1;
        const platform::Lifetime asking(nullptr);   // an answer after this try finds nothing
        forward.hookButton(asking, [&state](bool h) { state = h ? 1 : 0; });
        WAIT_VERIFY(state != -1);
        hooked = state == 1;
        if (!hooked)
            QTest::qWait(25);
    }
    QVERIFY(hooked);

    testhooks::TestScript script(w, {QStringLiteral("js wbReport ask('cnv 1')"),
                                   QStringLiteral("click cmdAskedOK")});
    WAIT_VERIFY(script.finished());
    WAIT_COMPARE(closedBy, int(QDialog::Accepted));
    QCOMPARE(handled, QStringList{QStringLiteral("cnv 1")});
}

QTEST_MAIN(tst_scriptweb)
#include "tst_scriptweb.moc"
