// The type-ahead field as a widget inside a dialog: keys, Esc and the leave check.
#include "forecast/TypeAheadField.h"
#include "model/Formats.h"
#include "support/ScriptedResponder.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace forecast;

namespace {
const QString cash = QStringLiteral("מזומן");
const QString sales = QStringLiteral("מכירות");
const QString refused = QStringLiteral("הסוג שמילאת אינו חוקי");

// Types the text one key press per character into the widget that has the focus (the display
// field hands the first character to the editor it opens).
void typeText(QWidget* start, const QString& text)
{
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : start;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

struct Host {
    QDialog dialog;
    TypeAheadField* field = nullptr;
    QLineEdit* next = nullptr;
    QPushButton* cancel = nullptr;

    Host()
    {
        auto* col = new QVBoxLayout(&dialog);
        field = new TypeAheadField({QStringLiteral("txtMyType"), QStringLiteral("txtCombo"),
                                    QStringLiteral("cmbTypes"), QStringLiteral("imgType"),
                                    QStringLiteral("Timer1")},
                                   &dialog);
        next = new QLineEdit(&dialog);
        next->setObjectName(QStringLiteral("txtColor"));
        cancel = new QPushButton(QStringLiteral("ביטול"), &dialog);
        col->addWidget(field);
        col->addWidget(next);
        col->addWidget(cancel);
        field->itemsFor = [](const QString&, int* pre) {
            *pre = 0;
            return QStringList{cash + QStringLiteral("      (הכנסות)"), sales + QStringLiteral("      (הכנסות)")};
        };
        field->trimItem = maingrid::TrimType;
        field->isAllowed = [](const QString& v) { return v == cash || v == sales; };
        field->refusedMessage = refused;
        QObject::connect(field, &TypeAheadField::enterPressed, next, [this] { next->setFocus(); });
        dialog.show();
        dialog.activateWindow();
        field->display()->setFocus();
    }
};
} // namespace

class tst_typeaheadfield : public QObject {
    Q_OBJECT
private slots:
    void typingCompletesAndEnterCommits()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog));
        typeText(h.field->display(), QStringLiteral("מכ"));
        QVERIFY(h.field->isOpen());
        QVERIFY(h.field->list()->isVisible());
        QCOMPARE(h.field->editor()->text(), sales);
        QCOMPARE(h.field->editor()->selectedText(), QStringLiteral("ירות"));
        QTest::keyClick(h.field->editor(), Qt::Key_Return);
        QVERIFY(!h.field->isOpen());
        QCOMPARE(h.field->bound(), sales);
        QCOMPARE(h.field->displayText(), sales);
        QTRY_VERIFY(h.next->hasFocus());
    }

    void escapeInOpenListKeepsTheDialog()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog));
        h.field->setBound(cash);
        typeText(h.field->display(), QStringLiteral("מכ"));
        QVERIFY(h.field->isOpen());
        QTest::keyClick(h.field->editor(), Qt::Key_Escape);
        QVERIFY(!h.field->isOpen());
        QVERIFY(h.dialog.isVisible());
        QCOMPARE(h.field->displayText(), cash);
        QTest::keyClick(h.field->display(), Qt::Key_Escape);
        QVERIFY(!h.dialog.isVisible());
    }

    void unknownValueEnterSaysItOnce()
    {
        testsupport::ScriptedResponder responder;
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog));
        h.field->setBound(cash);
        typeText(h.field->display(), QStringLiteral("xyz"));
        QCOMPARE(h.field->editor()->text(), QStringLiteral("xyz"));
        QTest::keyClick(h.field->editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), QStringList{refused});
        QCOMPARE(h.field->displayText(), QStringLiteral("xyz"));
        QCOMPARE(h.field->bound(), cash);
        QVERIFY(h.field->display()->hasFocus());
        QVERIFY(!h.field->commitPending());   // OK would refuse what is shown
    }

    void mouseFocusChangeCommitsTypedText()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog));
        typeText(h.field->display(), QStringLiteral("מז"));
        QVERIFY(h.field->isOpen());
        h.next->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!h.field->isOpen());
        QCOMPARE(h.field->bound(), cash);
        QCOMPARE(h.field->displayText(), cash);
    }

    void downBrowsesAndItemClickCommits()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog));
        typeText(h.field->display(), QStringLiteral("מ"));
        QTest::keyClick(h.field->editor(), Qt::Key_Down);
        QCOMPARE(h.field->editor()->text(), sales);
        QCOMPARE(h.field->list()->currentRow(), 1);
        QListWidget* list = h.field->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QVERIFY(!h.field->isOpen());
        QCOMPARE(h.field->bound(), cash);
    }
};

QTEST_MAIN(tst_typeaheadfield)
#include "tst_typeaheadfield.moc"
