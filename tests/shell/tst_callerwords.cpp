// The status words the window sends to the program that called it: they go out in order and the
// window never waits for the caller, even one that does not read.
#include "platform/Mailbox.h"
#include "shell/frmMain.h"
#include "support/TestWaits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

using platform::Mailbox;

namespace {

// A calling program's mailbox that takes connections only when asked to: until then whatever
// is sent there waits unread.
class SilentCaller {
public:
    explicit SilentCaller(quint32 handle)
    {
        const QByteArray path = QFile::encodeName(Mailbox::socketPath(handle));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (m_fd < 0 || path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path)
            return;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0)
            return;
        ::fcntl(m_fd, F_SETFL, O_NONBLOCK);
        m_listening = true;
    }
    ~SilentCaller()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool listening() const { return m_listening; }

    // Takes the next connection, reads its word and answers that it was taken; empty when no
    // word came within the wait. The window's event loop runs meanwhile.
    QString takeWord()
    {
        int conn = -1;
        QByteArray bytes;
        auto complete = [&] {
            if (conn < 0)
                conn = ::accept(m_fd, nullptr, nullptr);
            if (conn < 0)
                return false;
            char buf[256];
            const ssize_t n = ::recv(conn, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                bytes.append(buf, int(n));
            return bytes.size() >= 4
                   && bytes.size() >= 4 + qint64(qFromBigEndian<quint32>(bytes.constData()));
        };
        if (!testsupport::waitUntil(complete))
            return {};
        ::send(conn, &Mailbox::kAck, 1, MSG_NOSIGNAL);
        ::close(conn);
        return QString::fromUtf8(bytes.mid(4));
    }

private:
    int m_fd = -1;
    bool m_listening = false;
};

} // namespace

class TestCallerWords : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void callerThatDoesNotReadDoesNotHoldTheWindow();
    void wordsToNoCallerGoNowhere();

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void TestCallerWords::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void TestCallerWords::cleanup()
{
    m_runtime.reset();
}

void TestCallerWords::callerThatDoesNotReadDoesNotHoldTheWindow()
{
    const quint32 handle = 0x00C0FFEE;
    SilentCaller caller(handle);
    QVERIFY(caller.listening());
    frmMain w;
    w.callerTextHwnd = qint32(handle);

    w.sendStatusToCaller(QStringLiteral("auto"));
    w.sendStatusToCaller(QStringLiteral("ok"));
    // Both calls came back while the caller had read nothing.
    QCOMPARE(Mailbox::pendingPosts(), 2);
    // The window goes on handling its events while the words wait.
    bool timerRan = false;
    QTimer::singleShot(0, &w, [&] { timerRan = true; });
    WAIT_VERIFY(timerRan);
    QCOMPARE(Mailbox::pendingPosts(), 2);

    // When the caller reads at last, the words arrive in the order they were sent.
    QCOMPARE(caller.takeWord(), QStringLiteral("auto"));
    QCOMPARE(caller.takeWord(), QStringLiteral("ok"));
    WAIT_COMPARE(Mailbox::pendingPosts(), 0);
}

void TestCallerWords::wordsToNoCallerGoNowhere()
{
    frmMain w;
    w.callerTextHwnd = 0;
    w.sendStatusToCaller(QStringLiteral("visual"));
    QCOMPARE(Mailbox::pendingPosts(), 0);
    // A handle no mailbox has: given up without a wait.
    w.callerTextHwnd = 0x7FFFFFF0;
    w.sendStatusToCaller(QStringLiteral("visual"));
    WAIT_COMPARE(Mailbox::pendingPosts(), 0);
}

QTEST_MAIN(TestCallerWords)
#include "tst_callerwords.moc"
