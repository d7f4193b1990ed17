// Qt's standard dialogs in Hebrew: the translations Qt ships for its own texts, and the file
// dialog's details of files written as in Hebrew.
#include "platform/HebrewDialogs.h"
#include "support/TestWaits.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QFileSystemModel>
#include <QTemporaryDir>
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
    void fileDetailsInHebrew_data();
    void fileDetailsInHebrew();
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

void TstHebrewDialogs::fileDetailsInHebrew_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");   // empty: no size shown
    QTest::addColumn<QString>("kind");
    QTest::newRow("a cash-flow file") << QStringLiteral("עסק.cfx") << QStringLiteral("2.0 kB")
                                      << QStringLiteral("מסד נתונים מסוג SQLite3");
    QTest::newRow("a small text") << QStringLiteral("notes.txt") << QStringLiteral("100 בייט") << QString();
    QTest::newRow("a folder") << QStringLiteral("2024") << QString() << QStringLiteral("תיקייה");
}

// The details of a real folder's entries as the dialog's list shows them: sizes in Hebrew units,
// the kind of file by its Hebrew name, the date day/month/year.
void TstHebrewDialogs::fileDetailsInHebrew()
{
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (name.contains(QLatin1Char('.'))) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A SQLite file starts with its header; the text file is plain letters.
        const QByteArray head = name.endsWith(QLatin1String(".cfx")) ? QByteArray("SQLite format 3", 16) : QByteArray();
        f.write(head + QByteArray((name.endsWith(QLatin1String(".cfx")) ? 2048 : 100) - head.size(), 'a'));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(name));
    }
    QFileDialog dlg(nullptr, QString(), dir.path());
    platform::prepareFileDialog(dlg);
    auto* details = qobject_cast<platform::HebrewFileDetails*>(dlg.proxyModel());
    QVERIFY(details);
    auto* files = qobject_cast<QFileSystemModel*>(details->sourceModel());
    QVERIFY(files);
    QModelIndex entry;
    WAIT_VERIFY((entry = details->mapFromSource(files->index(path))).isValid()
                && !details->data(entry.siblingAtColumn(3), Qt::DisplayRole).toString().isEmpty());
    const auto shown = [&](int column) { return details->data(entry.siblingAtColumn(column), Qt::DisplayRole).toString(); };
    QCOMPARE(shown(0), name);
    QCOMPARE(shown(1), size);
    if (kind.isEmpty())
        QVERIFY2(hasHebrew(shown(2)), qPrintable(shown(2)));
    else
        QCOMPARE(shown(2), kind);
    const QDateTime modified = QFileInfo(path).lastModified();
    QCOMPARE(shown(3), modified.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // Other roles pass unchanged.
    QCOMPARE(details->data(entry.siblingAtColumn(1), Qt::EditRole), files->data(files->index(path, 1), Qt::EditRole));
}

QTEST_MAIN(TstHebrewDialogs)
#include "tst_hebrewdialogs.moc"
