// The browser's per-user print-background setting: read as "yes" only, written in one save of the
// user's settings file that keeps its other lines, and a failed save leaves the file as it was.
#include "reports/PrintBackground.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class tst_printbackground : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString file() const { return m_home.path() + QStringLiteral("/dunmar/browser.conf"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    }

    void cleanup() { QFile::remove(file()); }

    void savedAndReadBack()
    {
        QVERIFY(!reports::mustPrintBGColors());   // no file: no
        reports::setPrintBGColors(true);          // its folder made with it
        QVERIFY(reports::mustPrintBGColors());
        QCOMPARE(readAll(file()), QByteArray("[Main]\nPrint_Background=yes\n"));
        reports::setPrintBGColors(false);
        QVERIFY(!reports::mustPrintBGColors());
    }

    void otherLinesKept()
    {
        writeAll(file(), "; mine\r\n[Other]\r\nKey=1\r\n[Main]\r\nPrint_Background=no\r\nZoom=2\r\n");
        reports::setPrintBGColors(true);
        QCOMPARE(readAll(file()), QByteArray("; mine\r\n[Other]\r\nKey=1\r\n[Main]\r\nPrint_Background=yes\r\nZoom=2\r\n"));
    }

    void onlyYesIsYes()
    {
        writeAll(file(), "[Main]\nPrint_Background=Yes please\n");
        QVERIFY(!reports::mustPrintBGColors());
    }
};

QTEST_MAIN(tst_printbackground)
#include "tst_printbackground.moc"
