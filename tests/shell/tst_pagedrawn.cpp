// The wait for a page drawn in its view: it answers once the page has drawn frames, and it ends
// with the window that waits. A web page answers its pending scripts when it is deleted, and a
// window's views are deleted by QWidget's destructor, after the window's own has run: no part of
// the wait may reach the window then.
#include "platform/Lifetime.h"
#include "shell/PageDrawn.h"
#include "support/TestWaits.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A window that waits for its page, holding its life as its last member.
class Waiting : public QWidget {
public:
    explicit Waiting(bool* ended) : m_ended(ended)
    {
        view = new QWebEngineView(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(view);
        resize(200, 120);
    }
    ~Waiting() override { *m_ended = true; }

    QWebEngineView* view = nullptr;
    platform::Lifetime life{this};

private:
    bool* m_ended;
};

} // namespace

class tst_pagedrawn : public QObject {
    Q_OBJECT
private slots:
    void endsWithItsWindow_data();
    void endsWithItsWindow();
};

void tst_pagedrawn::endsWithItsWindow_data()
{
    QTest::addColumn<bool>("destroyedWaiting");
    QTest::newRow("drawn, then destroyed") << false;
    QTest::newRow("destroyed with its check pending") << true;
}

void tst_pagedrawn::endsWithItsWindow()
{
    QFETCH(bool, destroyedWaiting);
    bool ended = false;
    auto* window = new Waiting(&ended);
    QSignalSpy loaded(window->view, &QWebEngineView::loadFinished);
    window->view->setHtml(QStringLiteral("<html><body style=\"background: #36c\">drawn</body></html>"));
    window->show();
    QVERIFY(loaded.wait(testsupport::testWaitLimit()));

    QStringList reached;   // what of the wait was called, and whether the window had ended by then
    const auto note = [&reached, &ended](const QString& what) {
        reached << what + (ended ? QStringLiteral(" after the end") : QString());
    };
    bool pendingAnswered = false;
    shell::whenPageDrawn(
        window->view, window->life,
        [&note] {
            note(QStringLiteral("asked"));
            return true;
        },
        [&note](bool framesSeen) { note(framesSeen ? QStringLiteral("drawn") : QStringLiteral("not drawn")); });
    if (destroyedWaiting) {
        // A script of the test's own, pending with the wait's check: its answer shows that the
        // page answers as it goes.
        window->view->page()->runJavaScript(QStringLiteral("1"), [&pendingAnswered](const QVariant&) {
            pendingAnswered = true;
        });
        delete window;
        QVERIFY(pendingAnswered);
        QVERIFY2(!reached.join(QLatin1Char(',')).contains(QLatin1String("after the end")),
                 qPrintable(reached.join(QLatin1Char(','))));
        return;
    }
    WAIT_VERIFY(reached.contains(QStringLiteral("drawn")));
    delete window;
    QCOMPARE(reached.filter(QStringLiteral("drawn")), QStringList{QStringLiteral("drawn")});
    QVERIFY(!reached.join(QLatin1Char(',')).contains(QLatin1String("after the end")));
}

QTEST_MAIN(tst_pagedrawn)
#include "tst_pagedrawn.moc"
