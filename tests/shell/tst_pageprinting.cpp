// The report windows' print and save flow: a landscape PDF whose text reads back, and a save that
// asks before it overwrites.
#include "shell/PagePrinting.h"
#include "support/ScriptedResponder.h"
#include "support/TestWaits.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

using platform::MsgResult;

class tst_PagePrinting : public QObject {
    Q_OBJECT

    // Accepts the next save dialog with fileName, as a user typing the name does.
    static void acceptSaveDialogWith(const QString& fileName)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, fileName] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QFileDialog*>(top);
                if (!d || !d->isVisible())
                    continue;
                d->selectFile(fileName);
                if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(fileName);
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
                timer->deleteLater();
                timer->stop();
                return;
            }
        });
        timer->start();
    }

    static QString readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void printsLandscapeReadablePdf()
    {
        QTemporaryDir dir;
        QWebEngineView view;
        view.resize(800, 600);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.setHtml(QStringLiteral("<html dir=rtl><body><table><tr><td>הכנסות</td>"
                                    "<td>12,345.67</td></tr></table></body></html>"));
        QVERIFY(loaded.wait(testsupport::testWaitLimit()));
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        globals::printNextTo(pdf);
        bool result = false, called = false;
        globals::printPage(&view, nullptr, [&](bool ok) { called = true; result = ok; });
        WAIT_VERIFY(called);
        QVERIFY(result);

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(testsupport::testWaitLimit()));
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
        const auto m = size.match(infoText);
        QVERIFY2(m.hasMatch(), qPrintable(infoText));
        QVERIFY2(m.captured(1).toDouble() > m.captured(2).toDouble(), "pages are not landscape");

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(testsupport::testWaitLimit()));
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("12,345.67")));
    }

    void saveAsksBeforeOverwriting_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << MsgResult::Yes << true;
        QTest::newRow("overwrite refused") << true << MsgResult::No << false;
        QTest::newRow("overwrite accepted") << true << MsgResult::Yes << true;
    }
    void saveAsksBeforeOverwriting()
    {
        QFETCH(bool, exists);
        QFETCH(MsgResult, answer);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("סיכום.htm"));
        if (exists)
            QVERIFY(globals::writeUtf8File(path, QStringLiteral("old")));
        testsupport::ScriptedResponder responder;
        responder.answer(answer);
        acceptSaveDialogWith(path);
        const QString html = QStringLiteral("<html><meta charset=\"utf-8\">שלום</html>");
        const QString saved = globals::savePageAs(nullptr, path, html);
        QCOMPARE(responder.shown().size(), exists ? 1 : 0);
        QCOMPARE(saved, written ? path : QString());
        QCOMPARE(readFile(path), written ? html : QStringLiteral("old"));
    }

    void saveReportsAFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no-such-folder/report.htm"));
        testsupport::ScriptedResponder responder;
        acceptSaveDialogWith(path);
        QCOMPARE(globals::savePageAs(nullptr, path, QStringLiteral("x")), QString());
        QVERIFY(responder.sawText(QStringLiteral("לא ניתן לשמור")));
    }
};

QTEST_MAIN(tst_PagePrinting)
#include "tst_pageprinting.moc"
