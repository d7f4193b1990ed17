// Moving or copying lines from a loaded main window: a coordinated ("v") line is not moved (it
// stays beside its bank row, and the report says so) but is copied like any other line,
// the open file is refused as the target (also by another path to it), and a target without a
// reset line is refused with nothing written.
#include "consolidation/MoveOrCopy.h"
#include "consolidation/frmMoveOrCopy.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

} // namespace

class tst_moveorcopy : public QObject {
    Q_OBJECT
private slots:
    void coordinatedLine_data();
    void coordinatedLine();
    void openFileRefusedAsTarget();
    void targetWithoutResetLineRefused();
};

void tst_moveorcopy::coordinatedLine_data()
{
    QTest::addColumn<bool>("isMove");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("sourceLines");   // lines of the open file afterwards
    QTest::addColumn<int>("targetLines");
    QTest::addColumn<int>("targetCopies");  // lines of the coordinated line's detail in the target
    QTest::newRow("move leaves it") << true
                                    << QStringLiteral("3 שורות הועברו\r\nשורה אחת לא הועברה מכיוון שהיא מותאמת")
                                    << 5 << 11 << 1;
    QTest::newRow("copy takes it") << false << QStringLiteral("4 שורות הועתקו") << 8 << 12 << 2;
}

void tst_moveorcopy::coordinatedLine()
{
    QFETCH(bool, isMove);
    QFETCH(QString, report);
    QFETCH(int, sourceLines);
    QFETCH(int, targetLines);
    QFETCH(int, targetCopies);
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    const QString b = testsupport::buildFixture(lw->env().data, QStringLiteral("basic.sql"), "b.cfx");
    testsupport::ScriptedResponder responder;
    frmMain& w = *lw->window();
    platform::FlexGrid* m = w.msfgMain;
    m->setRow(5);
    m->setRowSel(8);
    m->setTextMatrix(6, model::colMark, QStringLiteral("v"));   // matched with a bank row
    QCOMPARE(m->textMatrix(6, model::colDetail), QStringLiteral("מכירה ללקוח ב"));

    consolidation::moveOrCopyRows(w, b, isMove);

    QCOMPARE(responder.texts(), QStringList{report});
    QCOMPARE(testsupport::scalarIn(lw->path(), "SELECT count(*) FROM dunmar"), double(sourceLines));
    QCOMPARE(testsupport::scalarIn(lw->path(), "SELECT count(*) FROM dunmar WHERE detail = 'מכירה ללקוח ב'"), 1.0);
    QCOMPARE(testsupport::scalarIn(b, "SELECT count(*) FROM dunmar"), double(targetLines));
    QCOMPARE(testsupport::scalarIn(b, "SELECT count(*) FROM dunmar WHERE detail = 'מכירה ללקוח ב'"),
             double(targetCopies));
    // A copy arrives unmatched: the target has no bank row for it.
    QCOMPARE(testsupport::scalarIn(b, "SELECT count(*) FROM dunmar WHERE detail = 'מכירה ללקוח ב' AND zee = 'v'"), 0.0);
    QCOMPARE(m->rows() - 1, sourceLines);
}

void tst_moveorcopy::openFileRefusedAsTarget()
{
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    testsupport::ScriptedResponder responder;
    const QString link = lw->env().data + QStringLiteral("/other-name.cfx");
    QVERIFY(QFile::link(lw->path(), link));
    consolidation::frmMoveOrCopy dlg(*lw->window());
    dlg.show();
    testsupport::OpenDialogDriver driver(link);
    driver.timer.start();
    QTest::mouseClick(dlg.cmdBrowse, Qt::LeftButton);
    WAIT_VERIFY(!driver.timer.isActive());
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("קובץ המקור הוא גם קובץ היעד")});
    QVERIFY(dlg.targetFilePath.isEmpty());
    QVERIFY(!dlg.cmdOK->isEnabled());
}

void tst_moveorcopy::targetWithoutResetLineRefused()
{
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    const QString b = testsupport::buildCfxFromSql(
        lw->env().data,
        testsupport::fixtureText(QStringLiteral("basic.sql")) + "UPDATE dunmar SET zee = ' ';",
        "b.cfx");
    testsupport::ScriptedResponder responder;
    const QByteArray beforeA = testsupport::fileBytes(lw->path()), beforeB = testsupport::fileBytes(b);
    lw->window()->msfgMain->setRow(5);
    lw->window()->msfgMain->setRowSel(7);
    consolidation::moveOrCopyRows(*lw->window(), b, true);
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("number of target ipus lines in DB is 0")});
    QCOMPARE(testsupport::fileBytes(lw->path()), beforeA);
    QCOMPARE(testsupport::fileBytes(b), beforeB);
}

QTEST_MAIN(tst_moveorcopy)
#include "tst_moveorcopy.moc"
