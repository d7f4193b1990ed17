// Completion, deletion, browsing and the leave check of the type-ahead field, without a widget.
#include "forecast/TypeAheadModel.h"
#include "model/Formats.h"

#include <QTest>

using namespace forecast;

namespace {
// Three income types as the type list shows them.
QStringList typeItems()
{
    const QString sep = QStringLiteral("      (");
    // Two words share their first letter and the third does not, so one key can match two items
    // and the first of them wins.
    return {QStringLiteral("מזומן") + sep + QStringLiteral("הכנסות)"),
            QStringLiteral("מכירות") + sep + QStringLiteral("הכנסות)"),
            QStringLiteral("העברה") + sep + QStringLiteral("הכנסות)")};
}
// Ready with its items but not opened: keys() and openWithDisplayText() call open() themselves,
// and leave() works without it.
TypeAheadModel typeModel()
{
    TypeAheadModel m;
    m.setItems(typeItems(), model::TrimType);
    return m;
}
} // namespace

class tst_typeaheadmodel : public QObject {
    Q_OBJECT
private slots:
    // Keys typed into an opened editor: 'B' is Backspace, 'D' is Delete, 'v'/'^' Down/Up;
    // any other character is typed.
    void keys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<int>("item");
        // One letter fits rows 0 and 1 and the first is taken: the typed letter stays unselected
        // and the other four of five are selected, so start 1, length 4.
        QTest::newRow("first letter completes, tail selected")
            << QStringLiteral("מ") << QStringLiteral("מזומן") << 1 << 4 << 0;
        QTest::newRow("next letter replaces the tail")
            << QStringLiteral("מכ") << QStringLiteral("מכירות") << 2 << 4 << 1;
        // With the tail selected, Backspace takes only the tail off; completing again at once
        // would bring it back, so the search is held off. Row 1 stays current.
        QTest::newRow("Backspace removes the tail, no new completion")
            << QStringLiteral("מכB") << QStringLiteral("מכ") << 2 << 0 << 1;
        // Nothing is selected any more, so a typed letter goes; the one left is searched again and
        // lands on row 0.
        QTest::newRow("second Backspace deletes a letter and completes")
            << QStringLiteral("מכBB") << QStringLiteral("מזומן") << 1 << 4 << 0;
        QTest::newRow("Delete of the tail suspends too")
            << QStringLiteral("מD") << QStringLiteral("מ") << 1 << 0 << 0;
        // The text stays as typed, but the current item falls back from row 1 to row 0.
        QTest::newRow("no match keeps the text, caret at the end, first item")
            << QStringLiteral("מכx") << QStringLiteral("מכx") << 3 << 0 << 0;
        QTest::newRow("Down shows the next item whole")
            << QStringLiteral("מv") << QStringLiteral("מכירות") << 0 << 6 << 1;
        // At the end of the list the selection from typing is left as it was (start 2, length 3),
        // while a real move selects the whole word from 0.
        QTest::newRow("Down on the last item does nothing")
            << QStringLiteral("העvv") << QStringLiteral("העברה") << 2 << 3 << 2;
        QTest::newRow("Up on the first item does nothing")
            << QStringLiteral("מ^") << QStringLiteral("מזומן") << 1 << 4 << 0;
        QTest::newRow("Up after Down goes back")
            << QStringLiteral("מכ^") << QStringLiteral("מזומן") << 0 << 5 << 0;
    }
    void keys()
    {
        QFETCH(QString, keys);
        TypeAheadModel m = typeModel();
        // The first key opens the editor and is passed as a character, so a row must not be empty
        // and cannot begin with a command key.
        m.open(QString(), keys.at(0), 0);
        for (int i = 1; i < keys.size(); ++i) {
            const QChar k = keys.at(i);
            if (k == QLatin1Char('B'))
                m.backspace();
            else if (k == QLatin1Char('D'))
                m.deleteForward();
            else if (k == QLatin1Char('v'))
                m.down();
            else if (k == QLatin1Char('^'))
                m.up();
            else
                m.type(k);
        }
        QTEST(m.text(), "text");
        QTEST(m.selectionStart(), "selStart");
        QTEST(m.selectionLength(), "selLength");
        QTEST(m.currentItem(), "item");
    }

    void openWithDisplayText()
    {
        TypeAheadModel m = typeModel();
        // The character '^' does not end up in the text here: the shown word stays, wholly
        // selected, with the given row 1 current.
        m.open(QStringLiteral("מכירות"), QLatin1Char('^'), 1);
        QCOMPARE(m.text(), QStringLiteral("מכירות"));
        QCOMPARE(m.currentItem(), 1);
        QCOMPARE(m.selectionStart(), 0);
        QCOMPARE(m.selectionLength(), 6);
        QCOMPARE(m.committedText(), QStringLiteral("מכירות"));
    }

    void leave_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("boundAfter");
        QTest::newRow("allowed") << QStringLiteral("מזומן") << QString() << int(TypeAheadModel::Leave::Accepted)
                                 << QStringLiteral("מזומן");
        QTest::newRow("unknown") << QStringLiteral("xyz") << QStringLiteral("מזומן")
                                 << int(TypeAheadModel::Leave::Refused) << QStringLiteral("מזומן");
        // Blank text is neither refused nor stored, though allowed() would turn it down.
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("מזומן")
                               << int(TypeAheadModel::Leave::Unchanged) << QStringLiteral("מזומן");
        QTest::newRow("same as bound") << QStringLiteral("מזומן") << QStringLiteral("מזומן")
                                       << int(TypeAheadModel::Leave::Unchanged) << QStringLiteral("מזומן");
    }
    void leave()
    {
        QFETCH(QString, shown);
        QFETCH(QString, bound);
        TypeAheadModel m = typeModel();
        const auto allowed = [](const QString& v) { return v == QStringLiteral("מזומן"); };
        // leave() changes bound through the reference when it accepts, so it has to run before
        // bound is compared. On a refusal the old value stays.
        QTEST(int(m.leave(shown, bound, allowed)), "result");
        QTEST(bound, "boundAfter");
    }
};

QTEST_GUILESS_MAIN(tst_typeaheadmodel)
#include "tst_typeaheadmodel.moc"
