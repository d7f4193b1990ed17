// Mailboxes between processes: a real second process (tools/mailsend) sends to and receives from
// this one.
#include "platform/Mailbox.h"
#include "support/BuildPaths.h"
#include "support/ChildProcess.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using platform::Mailbox;

namespace {

QString mailsend()
{
    return testsupport::binPath(QStringLiteral("mailsend"));
}

// Runs mailsend to completion while this process's event loop keeps serving its mailboxes.
int runMailsend(const QStringList& args)
{
    // The negative results cannot be mistaken for an exit code of mailsend: -1 means it did not
    // start, -2 that it did not end within the limit, -3 that it crashed.
    testsupport::ChildProcess p;
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(mailsend(), args);
    if (!p.waitForStarted(testsupport::testWaitLimit()))
        return -1;
    // waitForFinished() would block without running the event loop, and mailsend would then wait
    // for an answer that this process never gives.
    if (!finished.wait(testsupport::testWaitLimit()))
        return -2;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

// Sends raw bytes to a socket path and returns the one-byte answer ('\0' when none came).
char rawExchange(const QString& path, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(testsupport::testWaitLimit()))
        return 0;
    socket.write(bytes);
    // The server lives in this process: let the event loop run until its answer arrives.
    QSignalSpy ready(&socket, &QLocalSocket::readyRead);
    // An answer that is already buffered sends no further readyRead, so waiting for the signal
    // then would only run into the time limit.
    if (socket.bytesAvailable() == 0)
        ready.wait(testsupport::testWaitLimit());
    char c = 0;
    socket.read(&c, 1);
    return c;
}

// Builds a message as it travels over the socket: four bytes of length, highest byte first, then
// the body. The length is a separate argument so that it can contradict the body: frame(9, "dunmar
// OK") is consistent, while frame(0x7FFFFFFF, "dunmar OK") announces far more than it carries.
QByteArray frame(quint32 length, const QByteArray& body)
{
    uchar header[4];
    qToBigEndian<quint32>(length, header);
    // The size 4 is given because the header contains zero bytes: length 9 is 00 00 00 09, which
    // would end at once if read as a C string.
    return QByteArray(reinterpret_cast<const char*>(header), 4) + body;
}

// Uses lstat(), so a symbolic link is reported as a link and not as its target. A path that cannot
// be examined gives 0, which fails both the S_ISDIR and the S_ISSOCK checks.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

} // namespace

// Each case works in a fresh runtime folder, which init() puts into XDG_RUNTIME_DIR and cleanup()
// removes, so no socket is left over for the next case. The variable must be set before a mailbox
// is created or a helper is started, since both processes have to arrive at the same folder to
// find each other. The cases cover the handle text, the folder, sending in both directions and the
// input that must be refused.
class TestMailbox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void handleText_data();
    void handleText();
    void textToHandle_data();
    void textToHandle();

    void folderIsPrivate();
    void folderWithLooseModeIsTightened();
    void folderThatIsNotOursIsRefused_data();
    void folderThatIsNotOursIsRefused();

    void handlesAreDistinctAndNamed();
    void closedMailboxRemovesItsSocket();

    void secondProcessSetsOurText_data();
    void secondProcessSetsOurText();
    void sendingToNoMailboxFails_data();
    void sendingToNoMailboxFails();
    void weSetAnotherProcessesText();
    void deadPeerFails();
    void postedTextReachesAnotherProcess_data();
    void postedTextReachesAnotherProcess();

    void oversizedTextIsRefused();
    void serverRefusesBadFrames_data();
    void serverRefusesBadFrames();
    void textToOwnMailboxIsDelivered();
    void peerOfAnotherUserIsRefused_data();
    void peerOfAnotherUserIsRefused();

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QByteArray m_savedXdg;
};

void TestMailbox::init()
{
    // Each case gets its own runtime folder.
    m_savedXdg = qgetenv("XDG_RUNTIME_DIR");
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void TestMailbox::cleanup()
{
    // A null array means the variable was not set at all, which is different from set but empty;
    // each state is put back as it was.
    if (m_savedXdg.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", m_savedXdg);
    m_runtime.reset();
}

void TestMailbox::handleText_data()
{
    QTest::addColumn<quint32>("handle");
    QTest::addColumn<QString>("text");
    // Zero converts like any other number, but it addresses no mailbox: sendingToNoMailboxFails()
    // expects a failure for 00000000.
    QTest::newRow("zero") << quint32(0) << "00000000";
    QTest::newRow("four digits") << quint32(0x1A2B) << "00001A2B";
    QTest::newRow("eight digits") << quint32(0xABCDEF12) << "ABCDEF12";
    QTest::newRow("one") << quint32(1) << "00000001";
}

void TestMailbox::handleText()
{
    QFETCH(quint32, handle);
    QFETCH(QString, text);
    QCOMPARE(Mailbox::handleToText(handle), text);
    bool ok = false;
    QCOMPARE(Mailbox::textToHandle(text, &ok), handle);
    QVERIFY(ok);
}

void TestMailbox::textToHandle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("handle");
    QTest::newRow("lower case") << "00001a2b" << true << quint32(0x1A2B);
    // Reading is more lenient than writing: lower case and fewer than eight digits are accepted,
    // although handleToText() writes eight upper-case digits.
    QTest::newRow("short") << "1A2B" << true << quint32(0x1A2B);
    QTest::newRow("empty") << "" << false << quint32(0);
    // Nine hex digits do not fit a handle: 0x123456789 needs 33 bits.
    QTest::newRow("nine digits") << "123456789" << false << quint32(0);
    QTest::newRow("not hex") << "0000XYZ1" << false << quint32(0);
    QTest::newRow("prefix") << "0x1A2B" << false << quint32(0);
    QTest::newRow("sign") << "-1" << false << quint32(0);
    QTest::newRow("hebrew") << "0000א001" << false << quint32(0);
}

void TestMailbox::textToHandle()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, handle);
    // Starts as the opposite of the expected result, so a textToHandle() that leaves the flag
    // untouched fails the row.
    bool parsed = !ok;
    QCOMPARE(Mailbox::textToHandle(text, &parsed), handle);
    QCOMPARE(parsed, ok);
}

void TestMailbox::folderIsPrivate()
{
    // Nothing has made the folder yet in this case, so folder() has to create it as well as name
    // it.
    const QString dir = Mailbox::folder();
    QCOMPARE(dir, QDir(m_runtime->path()).filePath("dunmar"));
    const mode_t mode = modeOf(dir);
    QVERIFY(S_ISDIR(mode));
    QCOMPARE(int(mode & 0777), 0700);
}

void TestMailbox::folderWithLooseModeIsTightened()
{
    const QString dir = QDir(m_runtime->path()).filePath("dunmar");
    QVERIFY(QDir().mkpath(dir));
    // A separate chmod() is needed because the mode of a folder made by mkpath() is cut down by
    // the umask. folder() must then repair the mode of our own folder instead of refusing it.
    QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0777) == 0);
    QCOMPARE(Mailbox::folder(), dir);
    QCOMPARE(int(modeOf(dir) & 0777), 0700);
    std::unique_ptr<Mailbox> box(Mailbox::create());
    QVERIFY(box);
}

void TestMailbox::folderThatIsNotOursIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("plain file") << "file";
    // Giving a folder to another user takes root's rights, so this row exists only when the tests
    // run as root.
    if (::getuid() == 0)
        QTest::newRow("owned by another user") << "foreign";
}

void TestMailbox::folderThatIsNotOursIsRefused()
{
    QFETCH(QString, kind);
    const QString dir = QDir(m_runtime->path()).filePath("dunmar");
    if (kind == "link") {
        const QString target = QDir(m_runtime->path()).filePath("elsewhere");
        QVERIFY(QDir().mkpath(target));
        // The second argument is the name of the link. Its target is an ordinary folder of our
        // own, so the refusal has to come from looking at the link itself.
        QVERIFY(QFile::link(target, dir));
    } else if (kind == "file") {
        QFile f(dir);
        // Opening for writing is enough to create the empty file that takes the folder's place.
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(::chown(QFile::encodeName(dir).constData(), 65534, 65534) == 0);
    }
    // The refusal shows differently at each entry point: an empty path, a null mailbox and a
    // failed send.
    QVERIFY(Mailbox::folder().isEmpty());
    QVERIFY(Mailbox::create() == nullptr);
    QVERIFY(!Mailbox::sendText(quint32(0x1234), "dunmar OK"));
}

void TestMailbox::handlesAreDistinctAndNamed()
{
    // Both mailboxes are open at the same time, so the second must get a handle that the first
    // does not hold.
    std::unique_ptr<Mailbox> a(Mailbox::create());
    std::unique_ptr<Mailbox> b(Mailbox::create());
    QVERIFY(a && b);
    QVERIFY(a->handle() != 0);
    QVERIFY(b->handle() != 0);
    QVERIFY(a->handle() != b->handle());
    QCOMPARE(a->handleText().size(), 8);
    QCOMPARE(a->handleText(), a->handleText().toUpper());
    // The socket lies directly in the folder and its file name is the handle text, so a sender can
    // find it from the handle alone.
    const QString path = QDir(Mailbox::folder()).filePath(a->handleText());
    QCOMPARE(Mailbox::socketPath(a->handle()), path);
    QVERIFY(S_ISSOCK(modeOf(path)));
}

void TestMailbox::closedMailboxRemovesItsSocket()
{
    auto* box = Mailbox::create();
    QVERIFY(box);
    const quint32 handle = box->handle();
    const QString path = Mailbox::socketPath(handle);
    QVERIFY(QFileInfo::exists(path));
    // Deleted by hand because the checks below need the mailbox gone; handle and path were taken
    // while it still existed.
    delete box;
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!Mailbox::sendText(handle, "dunmar OK"));
}

void TestMailbox::secondProcessSetsOurText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ok word") << "dunmar OK";
    QTest::newRow("closed word") << "dunmar CLOSED";
    QTest::newRow("hebrew") << "תיקון הקובץ";
    // An empty text is still a message: the list must hold one empty string, not be empty.
    QTest::newRow("empty") << "";
    QTest::newRow("ltrb") << "ltrb 25 300 770 300";
}

void TestMailbox::secondProcessSetsOurText()
{
    QFETCH(QString, text);
    std::unique_ptr<Mailbox> box(Mailbox::create());
    QVERIFY(box);
    QStringList got;
    connect(box.get(), &Mailbox::textReceived, this, [&](const QString& t) { got << t; });
    QCOMPARE(runMailsend({box->handleText(), text}), 0);
    // Comparing the whole list checks the content and also that the text arrived exactly once.
    QCOMPARE(got, QStringList{text});
}

void TestMailbox::sendingToNoMailboxFails_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<int>("exitCode");
    // mailsend ends with 1 when the text could not be delivered and with 2 when its argument is
    // not a handle.
    QTest::newRow("zero") << "00000000" << 1;
    QTest::newRow("nobody there") << "7FFFFFFF" << 1;
    QTest::newRow("not a handle") << "hello" << 2;
}

void TestMailbox::sendingToNoMailboxFails()
{
    QFETCH(QString, handle);
    QFETCH(int, exitCode);
    // This mailbox is not the one addressed. It is open so that a text delivered to the wrong
    // place would be noticed.
    std::unique_ptr<Mailbox> box(Mailbox::create());
    QVERIFY(box);
    QSignalSpy received(box.get(), &Mailbox::textReceived);
    QCOMPARE(runMailsend({handle, "dunmar OK"}), exitCode);
    QCOMPARE(received.count(), 0);
    QVERIFY(!Mailbox::sendText(handle, "dunmar OK"));
}

void TestMailbox::weSetAnotherProcessesText()
{
    testsupport::ChildProcess listener;
    listener.start(mailsend(), {"--listen"});
    QVERIFY(listener.waitForStarted(testsupport::testWaitLimit()));
    // The helper's first line of output is its handle. Waiting for it also makes sure that there
    // is a mailbox to send to.
    QVERIFY(listener.waitForReadyRead(testsupport::testWaitLimit()));
    const QString handle = QString::fromUtf8(listener.readLine()).trimmed();
    QCOMPARE(handle.size(), 8);
    QVERIFY(Mailbox::sendText(handle, "dunmar CLOSED"));
    // The helper ends by itself after receiving the text, and what it printed after the handle
    // line is that text.
    QVERIFY(listener.waitForFinished(testsupport::testWaitLimit()));
    QCOMPARE(listener.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(listener.readAll()).trimmed(), QString("dunmar CLOSED"));
}

void TestMailbox::deadPeerFails()
{
    // A mailbox whose process was killed leaves its socket file behind; sending must fail, not
    // hang, and a new mailbox may reuse the name.
    testsupport::ChildProcess listener;
    listener.start(mailsend(), {"--listen"});
    QVERIFY(listener.waitForStarted(testsupport::testWaitLimit()));
    QVERIFY(listener.waitForReadyRead(testsupport::testWaitLimit()));
    const QString handle = QString::fromUtf8(listener.readLine()).trimmed();
    // Which process keeps the mailbox open: the listener while it lives, none once it is killed.
    QCOMPARE(Mailbox::listenerPid(Mailbox::textToHandle(handle)), listener.processId());
    // The kill gives the helper no chance to run its destructors, which is why the socket file
    // stays.
    listener.kill();
    QVERIFY(listener.waitForFinished(testsupport::testWaitLimit()));
    QVERIFY(QFileInfo::exists(QDir(Mailbox::folder()).filePath(handle)));
    QCOMPARE(Mailbox::listenerPid(Mailbox::textToHandle(handle)), qint64(0));
    // The file is still there, so the failure has to come from connecting to a socket that nobody
    // listens on, not from a missing path.
    QVERIFY(!Mailbox::sendText(handle, "dunmar OK", 5000));
}

void TestMailbox::postedTextReachesAnotherProcess_data()
{
    QTest::addColumn<bool>("flushed");   // delivered by the way out, without the event loop
    QTest::newRow("from the event loop") << false;
    QTest::newRow("flushed on the way out") << true;
}

void TestMailbox::postedTextReachesAnotherProcess()
{
    QFETCH(bool, flushed);
    testsupport::ChildProcess listener;
    listener.start(mailsend(), {"--listen"});
    QVERIFY(listener.waitForStarted(testsupport::testWaitLimit()));
    QVERIFY(listener.waitForReadyRead(testsupport::testWaitLimit()));
    const QString handle = QString::fromUtf8(listener.readLine()).trimmed();
    // A text to a mailbox that is gone is given up and does not hold back the next one.
    Mailbox::postText(0x7FFFFFF1, "lost");
    Mailbox::postText(Mailbox::textToHandle(handle), "unload", testsupport::testWaitLimit());
    // postText() only queues: the event loop has not run since the two calls, so both texts are
    // still waiting.
    QCOMPARE(Mailbox::pendingPosts(), 2);
    if (flushed) {
        Mailbox::flushPosts(testsupport::testWaitLimit());
        QCOMPARE(Mailbox::pendingPosts(), 0);
    } else {
        // The count reaches 0 only if the undeliverable text is dropped as well as the other one
        // sent.
        WAIT_COMPARE(Mailbox::pendingPosts(), 0);
    }
    // The helper may have ended already while the posts were being delivered. waitForFinished()
    // returns false for a process that is not running, so the state is checked first.
    QVERIFY(listener.state() == QProcess::NotRunning || listener.waitForFinished(testsupport::testWaitLimit()));
    QCOMPARE(QString::fromUtf8(listener.readAll()).trimmed(), QString("unload"));
}

void TestMailbox::oversizedTextIsRefused()
{
    std::unique_ptr<Mailbox> box(Mailbox::create());
    QVERIFY(box);
    QSignalSpy received(box.get(), &Mailbox::textReceived);
    // The limit counts bytes. Each of these letters takes one byte in UTF-8, so the number of
    // characters equals the number of bytes.
    const QString tooLong(int(Mailbox::kMaxMessageBytes) + 1, QLatin1Char('a'));
    QCOMPARE(runMailsend({box->handleText(), tooLong}), 1);
    QCOMPARE(received.count(), 0);
    // The largest text that fits arrives whole.
    const QString longest(int(Mailbox::kMaxMessageBytes), QLatin1Char('b'));
    QCOMPARE(runMailsend({box->handleText(), longest}), 0);
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), longest);
}

void TestMailbox::serverRefusesBadFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<char>("answer");
    QTest::addColumn<int>("received");
    // This row shows that frame() builds what the server accepts, so the refusals below are due to
    // the length or the content.
    QTest::newRow("good") << frame(9, "dunmar OK") << Mailbox::kAck << 1;
    // Only nine bytes of body follow, so the server must refuse on the length alone and not wait
    // for the rest.
    QTest::newRow("huge length")
        << frame(0x7FFFFFFF, "dunmar OK") << Mailbox::kRefused << 0;
    QTest::newRow("one past the limit")
        << frame(Mailbox::kMaxMessageBytes + 1, "x") << Mailbox::kRefused << 0;
    // The length is right here, but the byte 0xff never occurs in UTF-8, so the content is what
    // gets refused.
    QTest::newRow("not utf-8") << frame(3, "\xff\xfe\xfd") << Mailbox::kRefused << 0;
}

void TestMailbox::serverRefusesBadFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(char, answer);
    QFETCH(int, received);
    std::unique_ptr<Mailbox> box(Mailbox::create());
    QVERIFY(box);
    QSignalSpy spy(box.get(), &Mailbox::textReceived);
    // A refusal is an answer byte of its own, not just a closed connection, and no textReceived
    // may go with it.
    QCOMPARE(rawExchange(Mailbox::socketPath(box->handle()), bytes), answer);
    QCOMPARE(spy.count(), received);
}

void TestMailbox::textToOwnMailboxIsDelivered()
{
    // A window of this process addressed by its handle: delivered at once, without a round trip
    // through our own event loop.
    std::unique_ptr<Mailbox> box(Mailbox::create());
    QVERIFY(box);
    QCOMPARE(Mailbox::listenerPid(box->handle()), qint64(::getpid()));
    QSignalSpy spy(box.get(), &Mailbox::textReceived);
    QVERIFY(Mailbox::sendText(box->handle(), "refresh", 2000));
    // The event loop has not run since sendText(), so the signal must have been emitted during
    // that call.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("refresh"));
    const QString tooLong(int(Mailbox::kMaxMessageBytes) + 1, QLatin1Char('a'));
    // The size limit holds for delivery within the process too.
    QVERIFY(!Mailbox::sendText(box->handle(), tooLong));
    QCOMPARE(spy.count(), 1);
}

void TestMailbox::peerOfAnotherUserIsRefused_data()
{
    QTest::addColumn<long>("uid");
    QTest::addColumn<bool>("allowed");
    const long me = long(::getuid());
    QTest::newRow("our own user") << me << true;
    // Picks an id that differs from ours in either case: 65534 when the tests run as root,
    // otherwise 0.
    QTest::newRow("another user") << (me == 0 ? 65534L : 0L) << false;
    // The neighbouring id fails any comparison looser than equality.
    QTest::newRow("the next user id") << me + 1 << false;
    // The column is a signed long so that -1 can stand beside real user ids.
    QTest::newRow("id that could not be read") << -1L << false;
}

void TestMailbox::peerOfAnotherUserIsRefused()
{
    QFETCH(long, uid);
    QFETCH(bool, allowed);
    // The check takes the bare id, so no connection from a second account is needed.
    QCOMPARE(Mailbox::peerAllowed(uid), allowed);
}

QTEST_MAIN(TestMailbox)
#include "tst_mailbox.moc"
