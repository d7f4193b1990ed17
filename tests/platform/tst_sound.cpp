// The program's one sound: the chime the build writes, and playing it without waiting, silently
// where there is no audio output.
#include "platform/Sound.h"
#include "support/BuildPaths.h"
#include "support/TestWaits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QTest>

namespace {
// Checks the built chime file byte by byte, then plays it and a missing file through playSound.
// The first test reads the WAV header at fixed offsets and scans the samples for their peak. The
// second plays twice in a row, then lets the event loop run and reads the message log to see which
// calls were noted.
const QString kChime = testsupport::binPath(QStringLiteral("media/ir_end.wav"));
}

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void chimeIsAShortPcmWave();
    void playingNeverWaits_data();
    void playingNeverWaits();
};

void TestSound::chimeIsAShortPcmWave()
{
    QFile f(kChime);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(kChime));
    const QByteArray b = f.readAll();
    // The fixed layout takes 44 bytes: 12 for the RIFF header, 24 for the format chunk and 8 for
    // the data chunk's header. This check also keeps the reads below inside the buffer.
    QVERIFY(b.size() > 44);
    QCOMPARE(b.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out the four-byte tag and the size field itself, hence 8 less than the
    // file.
    QCOMPARE(qFromLittleEndian<quint32>(b.constData() + 4), quint32(b.size() - 8));
    QCOMPARE(b.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint16>(b.constData() + 20), quint16(1));    // PCM
    QCOMPARE(qFromLittleEndian<quint16>(b.constData() + 22), quint16(1));    // mono
    const quint32 rate = qFromLittleEndian<quint32>(b.constData() + 24);
    QCOMPARE(qFromLittleEndian<quint16>(b.constData() + 34), quint16(16));   // bits
    QCOMPARE(b.mid(36, 4), QByteArray("data"));
    const quint32 dataBytes = qFromLittleEndian<quint32>(b.constData() + 40);
    // The samples must run to the end of the file, with no further chunk after them.
    QCOMPARE(dataBytes, quint32(b.size() - 44));
    // Two bytes per mono sample: at a rate of 44100, for example, 44100 data bytes are 22050
    // samples, or 0.5 seconds.
    const double seconds = double(dataBytes) / 2 / rate;
    QVERIFY2(seconds > 0.1 && seconds < 1.0, qPrintable(QString::number(seconds)));
    // Not silence, and never clipped.
    qint16 peak = 0;
    // Steps through the 16-bit samples; i + 1 keeps the last read within the file.
    for (quint32 i = 44; i + 1 < quint32(b.size()); i += 2)
        peak = std::max<qint16>(peak, qAbs(qFromLittleEndian<qint16>(b.constData() + i)));
    QVERIFY(peak > 3000 && peak < 32767);
}

void TestSound::playingNeverWaits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("logged");   // the message-log line's text; empty: none
    QTest::newRow("the chime") << kChime << QStringLiteral("ir_end.wav");
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/ir_end.wav") << QString();
}

void TestSound::playingNeverWaits()
{
    QFETCH(QString, file);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("messages.txt"));
    qputenv("DUNMAR_MESSAGE_LOG", QFile::encodeName(log));
    platform::playSound(file);
    // Playing again at once stops the first sound; neither call holds the event loop.
    platform::playSound(file);
    bool timerRan = false;
    // A zero timer fires only once control is back in the event loop, so timerRan shows that the
    // loop still turns after both calls.
    QTimer::singleShot(0, this, [&] { timerRan = true; });
    WAIT_VERIFY(timerRan);
    qunsetenv("DUNMAR_MESSAGE_LOG");
    QFile f(log);
    const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    // A missing file must leave the log empty, while the chime is logged once per call, hence a
    // count of two.
    if (logged.isEmpty())
        QCOMPARE(text, QString());
    else
        QCOMPARE(text.count(QStringLiteral("\tsound\t") + logged + QLatin1Char('\n')), 2);
}

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
