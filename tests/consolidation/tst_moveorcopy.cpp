// Moving lines from a loaded main window: a coordinated ("v") line is neither moved nor counted,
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
#include <QtTest>

namespace {

} // namespace

class tst_moveorcopy : public QObject {
    Q_OBJECT
private slots:
    void coordinatedLineStays();
    void openFileRefusedAsTarget();
    void targetWithoutResetLineRefused();
};

void tst_moveorcopy::coordinatedLineStays()
{
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    const QString b = testsupport::buildFixture(lw->env().data, QStringLiteral("basic.sql"), "b.cfx");
    testsupport::ScriptedResponder responder;
    frmMain& w = *lw->window();
    platform::FlexGrid* m = w.msfgMain;
    m->setRow(5);
    m->setRowSel(8);
    m->setTextMatrix(6, maingrid::colMark, QStringLiteral("v"));   // matched with a bank row
    QCOMPARE(m->textMatrix(6, maingrid::colDetail), QStringLiteral("מכירה ללקוח ב"));

    consolidation::moveOrCopyRows(w, b, true);

    // The coordinated line that stayed is named in the report.
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("3 שורות הועברו\r\nשורה אחת לא הועברה מכיוון שהיא מותאמת")});
    QCOMPARE(testsupport::scalarIn(lw->path(), "SELECT count(*) FROM dunmar"), 5.0);
    QCOMPARE(testsupport::scalarIn(lw->path(), "SELECT count(*) FROM dunmar WHERE detail = 'מכירה ללקוח ב'"), 1.0);
    QCOMPARE(testsupport::scalarIn(b, "SELECT count(*) FROM dunmar"), 11.0);
    QCOMPARE(testsupport::scalarIn(b, "SELECT count(*) FROM dunmar WHERE detail = 'מכירה ללקוח ב'"), 1.0);
    QCOMPARE(m->rows() - 1, 5);   // the grid was reloaded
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
    QTRY_VERIFY(!driver.timer.isActive());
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
