// Qt's standard dialogs in Hebrew: the translations Qt ships for its own texts, and the file
// dialog's sizes and dates kept in reading order under the right-to-left layout.
#include "platform/HebrewDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

namespace {
bool hasHebrew(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x05d0 && c.unicode() <= 0x05ea)
            return true;
    return false;
}
} // namespace

class TstHebrewDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(platform::installQtHebrewTranslations(*qApp)); }
    void standardButtons_data();
    void standardButtons();
    void fileDialogTexts();
    void sizesAndDatesLeftToRight_data();
    void sizesAndDatesLeftToRight();
};

void TstHebrewDialogs::standardButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok);
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel);
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes);
    QTest::newRow("No") << int(QDialogButtonBox::No);
    QTest::newRow("Open") << int(QDialogButtonBox::Open);
}

// The captions of the standard buttons, as every message box and dialog shows them.
void TstHebrewDialogs::standardButtons()
{
    QFETCH(int, button);
    QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
    const QString caption = box.button(QDialogButtonBox::StandardButton(button))->text();
    QVERIFY2(hasHebrew(caption), qPrintable(caption));
}

// The open dialog's own labels ("Look in", "File name", "Open") are Hebrew.
void TstHebrewDialogs::fileDialogTexts()
{
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    QVERIFY2(hasHebrew(dlg.labelText(QFileDialog::LookIn)), qPrintable(dlg.labelText(QFileDialog::LookIn)));
    QVERIFY2(hasHebrew(dlg.labelText(QFileDialog::FileName)), qPrintable(dlg.labelText(QFileDialog::FileName)));
    QVERIFY2(hasHebrew(dlg.labelText(QFileDialog::Accept)), qPrintable(dlg.labelText(QFileDialog::Accept)));
}

void TstHebrewDialogs::sizesAndDatesLeftToRight_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isolated");
    QTest::newRow("name") << 0 << QStringLiteral("sample.cfx") << false;
    QTest::newRow("size") << 1 << QStringLiteral("12.5 KB") << true;
    QTest::newRow("type") << 2 << QStringLiteral("cfx File") << false;
    QTest::newRow("date") << 3 << QStringLiteral("14/12/2026 09:12") << true;
    QTest::newRow("empty size") << 1 << QString() << false;
}

// The file dialog's model seen through the dialog's proxy: sizes and dates are left-to-right
// isolates, so that a right-to-left view keeps "14/12/2026 09:12" in that order.
void TstHebrewDialogs::sizesAndDatesLeftToRight()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, isolated);
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    platform::keepFileDetailsLeftToRight(dlg);
    auto* proxy = qobject_cast<platform::LeftToRightColumns*>(dlg.proxyModel());
    QVERIFY(proxy);
    QStandardItemModel source(1, 4);
    source.setData(source.index(0, column), text);
    proxy->setSourceModel(&source);
    const QString shown = proxy->data(proxy->index(0, column), Qt::DisplayRole).toString();
    if (isolated)
        QCOMPARE(shown, QChar(0x2066) + text + QChar(0x2069));
    else
        QCOMPARE(shown, text);
    // Other roles pass unchanged.
    QCOMPARE(proxy->data(proxy->index(0, column), Qt::EditRole).toString(), text);
}

QTEST_MAIN(TstHebrewDialogs)
#include "tst_hebrewdialogs.moc"
