// The add-line dialog on a loaded window: the line it writes and where the reset marker goes,
// on the open file and on another file; its refusals; the write as one transaction.
#include "forecast/AddLineTarget.h"
#include "forecast/frmAddLine.h"
#include "platform/Connection.h"
#include "platform/FileLock.h"
#include "platform/Mailbox.h"
#include "shell/frmMain.h"
#include "support/Fixtures.h"
#include "support/LoadedWindow.h"
#include "support/ScriptedResponder.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace forecast;

namespace {
// basic.sql: the reset line is id 4, "+2 ייעוץ" on 2024-03-05, the last line of that date.
const qint64 resetLineId = 4;

struct Dialog {
    frmAddLine dlg;
    explicit Dialog(frmMain& w, const QString& file, quint32 handle) : dlg(w, file, handle, &w) {}
    bool show()
    {
        if (!dlg.load())
            return false;
        dlg.setWindowModality(Qt::ApplicationModal);   // as the report windows show it
        dlg.show();
        dlg.activateWindow();
        return QTest::qWaitForWindowActive(&dlg, testsupport::testWaitLimit());
    }
    QLineEdit* edit(const char* name) { return dlg.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Types into a field and leaves it by a click elsewhere (the kind field, or the date field
    // when the kind field is the one filled).
    void fill(const char* name, const QString& text)
    {
        QLineEdit* e = edit(name);
        e->setFocus();
        e->selectAll();
        e->insert(text);
        edit(qstrcmp(name, "txtKind") == 0 ? "txtDate" : "txtKind")->setFocus();
        QCoreApplication::processEvents();
    }
    void ok() { dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); }
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a caller's txtMessage receives.
struct Caller {
    std::unique_ptr<platform::Mailbox> box{platform::Mailbox::create()};
    QStringList received;
    Caller()
    {
        QObject::connect(box.get(), &platform::Mailbox::textReceived, box.get(),
                         [this](const QString& t) { received << t; }, Qt::DirectConnection);
    }
};

qint64 markerId(platform::Connection& cn)
{
    return cn.scalar(QStringLiteral("SELECT id FROM dunmar WHERE zee='ZZZZZZZZZZ'")).toLongLong();
}
qint64 lineCount(platform::Connection& cn)
{
    return cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong();
}
} // namespace

class tst_addline : public QObject {
    Q_OBJECT
private slots:
    // A line through the dialog on the open file: what is stored, where the marker goes, and
    // "closed" to the caller.
    void addsLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("storedKind");
        QTest::addColumn<int>("storedTypeNum");
        QTest::addColumn<bool>("takesMarker");
        QTest::newRow("after the reset date, apostrophe kept")
            << "" << "20/03/2024" << "it's Dan's" << "5" << "" << "+0" << 1 << false;
        QTest::newRow("on the reset date, sorting last") << "-4" << "05/03/2024" << "" << "" << "50" << "-4" << 2 << true;
        QTest::newRow("on the reset date, sorting first") << "+1" << "05/03/2024" << "x" << "70" << "" << "+1" << 1 << false;
        QTest::newRow("empty kind, expense only") << "" << "21/03/2024" << "y" << "" << "8" << "-0" << 2 << false;
    }
    void addsLine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, date);
        QFETCH(QString, detail);
        QFETCH(QString, in);
        QFETCH(QString, out);
        testsupport::ScriptedResponder responder;   // Yes to the reset-date question
        auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
        Caller caller;
        Dialog d(*lw->window(), lw->path(), caller.box->handle());
        QVERIFY(d.show());
        QVERIFY(d.dlg.isOpenFile());
        const qint64 before = lineCount(lw->other());
        d.fill("txtDate", date);
        d.fill("txtDetails", detail);
        d.fill("txtIn", in);
        d.fill("txtOut", out);
        if (!kind.isEmpty())
            d.fill("txtKind", kind);
        d.ok();
        QVERIFY2(!d.dlg.isVisible(), qPrintable(responder.texts().join(QLatin1Char('|'))));
        QCOMPARE(caller.received, QStringList{QStringLiteral("closed")});
        platform::Connection& cn = lw->other();
        QCOMPARE(lineCount(cn), before + 1);
        const auto row = cn.queryOne(QStringLiteral("SELECT * FROM dunmar ORDER BY id DESC LIMIT 1"));
        QTEST(row->text(QStringLiteral("kind")), "storedKind");
        QCOMPARE(row->text(QStringLiteral("detail")), detail.isEmpty() ? QStringLiteral(" ") : detail);
        QCOMPARE(row->text(QStringLiteral("confirm")), QStringLiteral(" "));
        QCOMPARE(row->text(QStringLiteral("memo")), QStringLiteral("newline ללא צבע"));
        QTEST(int(row->integer(QStringLiteral("TypeNum"))), "storedTypeNum");
        QCOMPARE(row->text(QStringLiteral("date")).left(10),
                 QDate::fromString(date, QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate));
        QFETCH(bool, takesMarker);
        const qint64 newId = row->integer(QStringLiteral("id"));
        QCOMPARE(markerId(cn), takesMarker ? newId : resetLineId);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar WHERE zee='ZZZZZZZZZZ'")).toInt(), 1);
        QCOMPARE(lw->window()->grid.ipusID.toLongLong(), markerId(cn));
    }

    // Another file gets the line through the dialog's own connection; the open file is untouched.
    void addsLineToAnotherFile()
    {
        testsupport::ScriptedResponder responder;
        auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
        const QString other = testsupport::buildFixture(lw->env().data, QStringLiteral("basic.sql"),
                                                        QStringLiteral("other.cfx"));
        Caller caller;
        Dialog d(*lw->window(), other, caller.box->handle());
        QVERIFY(d.show());
        QVERIFY(!d.dlg.isOpenFile());
        const qint64 openBefore = lineCount(lw->other());
        d.fill("txtDate", QStringLiteral("25/03/2024"));
        d.fill("txtIn", QStringLiteral("10"));
        d.ok();
        QVERIFY(!d.dlg.isVisible());
        QCOMPARE(caller.received, QStringList{QStringLiteral("closed")});
        QCOMPARE(lineCount(lw->other()), openBefore);
        platform::Connection cn;
        cn.open(other);
        QCOMPARE(lineCount(cn), openBefore + 1);
        QCOMPARE(markerId(cn), resetLineId);
    }

    // A file without a reset line or without types is refused before the dialog shows:
    // the message, nothing written, nothing sent.
    void refusesFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("no reset line") << "UPDATE dunmar SET zee=' '" << noResetLineMessage;
        QTest::newRow("no types") << "DELETE FROM Types" << noTypesMessage;
    }
    void refusesFile()
    {
        QFETCH(QString, damage);
        testsupport::ScriptedResponder responder;
        auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
        const QString other = testsupport::buildFixture(lw->env().data, QStringLiteral("basic.sql"),
                                                        QStringLiteral("other.cfx"));
        platform::Connection cn;
        cn.open(other);
        cn.execute(damage);
        const qint64 before = lineCount(cn);
        Caller caller;
        Dialog d(*lw->window(), other, caller.box->handle());
        QVERIFY(!d.dlg.load());
        QTEST(responder.texts().value(0), "message");
        QCOMPARE(lineCount(cn), before);
        QVERIFY(caller.received.isEmpty());
    }

    // Another file that another run of the program coordinates (it holds the file exclusive, as a
    // lock object of this process does here) is refused before the dialog shows: a line added
    // now would be undone by that run's commit. The file stays byte for byte as it was.
    void refusesFileCoordinatedElsewhere()
    {
        testsupport::ScriptedResponder responder;
        auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
        const QString other = testsupport::buildFixture(lw->env().data, QStringLiteral("basic.sql"),
                                                        QStringLiteral("other.cfx"));
        const QByteArray before = fileBytes(other);
        platform::FileLock coordination(other, platform::FileLock::Range::Open, platform::FileLock::Mode::Exclusive);
        platform::FileLock underWay(other, platform::FileLock::Range::Coordinating, platform::FileLock::Mode::Exclusive);
        QVERIFY(coordination.held() && underWay.held());
        Caller caller;
        Dialog d(*lw->window(), other, caller.box->handle());
        QVERIFY(!d.dlg.load());
        const QString shown = responder.texts().value(0);
        QVERIFY2(shown.startsWith(QStringLiteral("לא ניתן להוסיף שורה לקובץ "))
                     && shown.endsWith(QStringLiteral("שמתאימה אותו כעת לחשבון הבנק; נסו שוב כשתסיים.")),
                 qPrintable(shown));
        QCOMPARE(fileBytes(other), before);
        QVERIFY(caller.received.isEmpty());
    }

    // OK's own checks: a missing date asks (No keeps the entries, Yes gives the line up), a kind
    // of the wrong sign is refused, and so is an amount typed that came to no agora, as income or
    // as expense, with words about the amount; nothing is written or sent.
    void okChecks_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QString>("focus");   // the field refused, "" when the dialog closed
        QTest::addColumn<QString>("inShown");
        const QString noDate = QStringLiteral("בשורה החדשה אין תאריך. האם ברצונך לבטל את הוספת השורה?");
        const int ok = int(platform::MsgResult::OK);
        QTest::newRow("no date, No") << "" << "" << "12" << "" << int(platform::MsgResult::No) << noDate << true
                                     << "txtDate" << "12.00";
        QTest::newRow("no date, Yes") << "" << "" << "12" << "" << int(platform::MsgResult::Yes) << noDate << false
                                      << "" << "12.00";
        QTest::newRow("expense kind on income") << "20/03/2024" << "-3" << "12" << "" << ok
                                                << QString(expenseKindOnIncomeMessage) << true << "txtKind" << "12.00";
        QTest::newRow("0 as income") << "20/03/2024" << "" << "0" << "" << ok
                                     << zeroAmountMessage(AmountSide::Income) << true << "txtIn" << "0.00";
        QTest::newRow("0.0049999 as income") << "20/03/2024" << "+1" << "0.0049999" << "" << ok
                                             << zeroAmountMessage(AmountSide::Income) << true << "txtIn" << "0.00";
        QTest::newRow("0 as expense") << "20/03/2024" << "-3" << "" << "0" << ok
                                      << zeroAmountMessage(AmountSide::Expense) << true << "txtOut" << "";
        QTest::newRow("0.0049999 as expense") << "20/03/2024" << "-3" << "" << "0.0049999" << ok
                                              << zeroAmountMessage(AmountSide::Expense) << true << "txtOut" << "";
    }
    void okChecks()
    {
        QFETCH(QString, date);
        QFETCH(QString, kind);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(int, answer);
        testsupport::ScriptedResponder responder;
        auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
        Caller caller;
        Dialog d(*lw->window(), lw->path(), caller.box->handle());
        QVERIFY(d.show());
        const qint64 before = lineCount(lw->other());
        if (!date.isEmpty())
            d.fill("txtDate", date);
        if (!in.isEmpty())
            d.fill("txtIn", in);
        if (!out.isEmpty())
            d.fill("txtOut", out);
        if (!kind.isEmpty())
            d.fill("txtKind", kind);
        responder.clear();
        responder.answer(platform::MsgResult(answer));
        d.ok();
        QCOMPARE(responder.texts().size(), 1);
        QTEST(responder.texts().value(0), "message");
        QTEST(d.dlg.isVisible(), "staysOpen");
        QFETCH(QString, focus);
        if (!focus.isEmpty())
            WAIT_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QTEST(d.edit("txtIn")->text(), "inShown");
        QCOMPARE(lineCount(lw->other()), before);
        QVERIFY(caller.received.isEmpty());
    }

    // The line and the marker's move are one write: a failure while moving the marker leaves
    // neither the line nor an unmarked file.
    // In the right-to-left dialog every heading and every field keeps its text at its right
    // edge, as the main grid does (a plain right alignment would be mirrored to the left).
    void headingsAndFieldsKeepTextRight()
    {
        auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
        Caller caller;
        Dialog d(*lw->window(), lw->path(), caller.box->handle());
        QVERIFY(d.show());
        const auto shownRight = [](QWidget* w, Qt::Alignment a) {
            return (QStyle::visualAlignment(w->layoutDirection(), a) & ~Qt::AlignAbsolute & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
        };
        int checked = 0;
        for (QLabel* l : d.dlg.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^lblCol")))) {
            QVERIFY2(shownRight(l, l->alignment()), qPrintable(l->objectName()));
            ++checked;
        }
        for (QLineEdit* e : d.dlg.findChildren<QLineEdit*>()) {
            QVERIFY2(shownRight(e, e->alignment()), qPrintable(e->objectName()));
            ++checked;
        }
        QVERIFY(checked >= 7 + 7);   // the seven headings and at least a field each
    }

    void failedMarkerMoveWritesNothing()
    {
        testsupport::TestEnv env;
        const QString path = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
        platform::Connection cn;
        cn.open(path);
        cn.execute(QStringLiteral("CREATE TRIGGER refuse_marker BEFORE UPDATE OF zee ON dunmar "
                                  "WHEN NEW.zee='ZZZZZZZZZZ' BEGIN SELECT RAISE(ABORT,'refused'); END"));
        const AddLineTarget target = readKindsAndTypes(cn, QStringLiteral("dunmar"));
        QCOMPARE(target.ipusID.toLongLong(), resetLineId);
        lineRecord line;
        line.kind = QStringLiteral("-1");
        line.Date = QDate(2024, 3, 5);
        line.out = 10;
        const qint64 before = lineCount(cn);
        QVERIFY_THROWS_EXCEPTION(platform::DbError,
                                 addOneLine(cn, QStringLiteral("dunmar"), target, line));
        QCOMPARE(lineCount(cn), before);
        QCOMPARE(markerId(cn), resetLineId);
    }
};

QTEST_MAIN(tst_addline)
#include "tst_addline.moc"
