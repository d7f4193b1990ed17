// The test script's web actions on a web view of the process: "js" runs a script in the current
// document (a click on a link), "page" writes the document's HTML as it is then.
#include "testhooks/TestScript.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

class tst_scriptweb : public QObject {
    Q_OBJECT
private slots:
    void linkClickThenPage();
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
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.first().first().toBool());

    const QString path = env.data + QStringLiteral("/page.html");
    testhooks::TestScript script(
        w, {QStringLiteral("page wbReport ") + env.data + QStringLiteral("/first.html"),
            QStringLiteral("js wbReport document.getElementById('go').click()"),
            QStringLiteral("page wbReport ") + path});
    QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 30000);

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

QTEST_MAIN(tst_scriptweb)
#include "tst_scriptweb.moc"
