/*
 * Passes texts between processes of one user over local sockets, each named by a 32-bit handle. On
 * the wire a text is a four-byte big-endian length and its UTF-8 bytes; the receiver answers with
 * one byte, kAck or kRefused, and disconnects. A text for a mailbox of this process skips the
 * socket and goes straight to deliver(). sendText blocks until the answer or its timeout, while
 * postText queues texts that the event loop sends one at a time. Over a socket, both ends check
 * the other's user id before any text is passed.
 */
#include "platform/Mailbox.h"

#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QtEndian>

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// The open mailboxes of this process, by handle: a text for one of them is handed over directly
// (a blocking socket round trip to ourselves would wait for our own event loop forever).
QHash<quint32, Mailbox*>& localBoxes()
{
    static QHash<quint32, Mailbox*> boxes;
    return boxes;
}

quint32 nextCounter()
{
    static quint32 counter = 0;
    // Runs from 1 to 1023, then 0 and round again: the ten low bits that open() leaves free below
    // the process id.
    counter = (counter + 1) & 0x3FF;
    return counter;
}

// The user id at the other end of a connected local socket; -1 when it cannot be read.
long peerUid(qintptr fd)
{
    if (fd < 0)
        return -1;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return -1;
    return long(cred.uid);
}

bool peerIsUs(qintptr fd)
{
    return Mailbox::peerAllowed(peerUid(fd));
}

// Whether a process listens on the socket at path, asked by a connection that is closed at once
// (the listener sees it end before any text); with the listener's credentials when one does.
struct Probe {
    // Starts as Unknown, so that a probe which fails for some other reason is not taken for a dead
    // socket: removeStaleSockets() deletes on Nobody alone.
    enum Listening { Yes, Nobody, Unknown } listening = Unknown;
    qint64 pid = 0;
    long uid = -1;
};
Probe probeSocket(const QByteArray& path)
{
    Probe probe;
    sockaddr_un addr {};
    // A path must leave room for the closing zero byte, which the zeroed addr supplies; a longer
    // one stays Unknown.
    if (size_t(path.size()) >= sizeof addr.sun_path)
        return probe;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    // Non-blocking, so that a listener whose queue is full fails the connect at once instead of
    // holding the caller; that error is neither of the two below and stays Unknown.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return probe;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // A local socket's peer credentials are the listener's, as they were when it listened.
        struct ucred cred {};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred) {
            probe.listening = Probe::Yes;
            probe.pid = cred.pid;
            probe.uid = long(cred.uid);
        }
    } else if (errno == ECONNREFUSED || errno == ENOENT) {
        // Either a socket file that no process listens on, or no file at all.
        probe.listening = Probe::Nobody;
    }
    ::close(fd);
    return probe;
}

// The length counts the UTF-8 bytes without the header: "hi" goes out as 00 00 00 02 68 69.
QByteArray framed(const QByteArray& utf8)
{
    uchar header[4];
    qToBigEndian<quint32>(quint32(utf8.size()), header);
    return QByteArray(reinterpret_cast<const char*>(header), 4) + utf8;
}

// The texts posted with postText, sent one after the other on sockets driven by the event loop.
class PostQueue : public QObject {
public:
    struct Post {
        quint32 handle;
        QString text;
        // Counted from the moment the text's connection is started, not from when it was queued,
        // and covers connecting, writing and the answer.
        int timeoutMs;
    };

    static PostQueue& instance()
    {
        // The queue is a child of the application object and goes with it; the QPointer is then
        // null, and a later call makes a new queue.
        static QPointer<PostQueue> queue;
        if (!queue)
            queue = new PostQueue;
        return *queue;
    }

    void add(Post post)
    {
        m_posts.enqueue(std::move(post));
        // With a text in flight, finish() brings up the next one. The zero timer keeps the sending
        // out of the caller's own call.
        if (!m_socket)
            QTimer::singleShot(0, this, [this] { next(); });
    }

    // Includes the text in flight, which stays at the head until finish() takes it off.
    int pending() const { return int(m_posts.size()); }

    // Ends the text in flight, then sends the others by blocking, all within one budget of ms;
    // texts still queued when it runs out are dropped.
    void flush(int ms)
    {
        QDeadlineTimer deadline(ms);
        if (m_socket) {
            // Held in a local because write() can end in finish(), which clears m_socket. The
            // object itself lives until its deleteLater() is handled, and after the abort its
            // state lets the loops below fall through.
            QLocalSocket* socket = m_socket;
            // The text in flight: its answer is awaited here instead of in the event loop.
            socket->blockSignals(true);
            if (socket->state() == QLocalSocket::ConnectingState)
                socket->waitForConnected(int(deadline.remainingTime()));
            // With the signals blocked, connected no longer leads to write(), so it is called here
            // unless the frame has already gone out.
            if (socket->state() == QLocalSocket::ConnectedState && !m_written)
                write();
            while (socket->state() == QLocalSocket::ConnectedState && socket->bytesToWrite() > 0
                   && !deadline.hasExpired())
                socket->waitForBytesWritten(int(deadline.remainingTime()));
            while (socket->state() == QLocalSocket::ConnectedState && socket->bytesAvailable() < 1
                   && !deadline.hasExpired())
                socket->waitForReadyRead(int(deadline.remainingTime()));
            // Takes the text off the queue whether or not an answer came; it does nothing if
            // write() already ended it.
            finish();
        }
        while (!m_posts.isEmpty() && !deadline.hasExpired()) {
            const Post post = m_posts.dequeue();
            Mailbox::sendText(post.handle, post.text, int(deadline.remainingTime()));
        }
        m_posts.clear();
    }

private:
    PostQueue() : QObject(QCoreApplication::instance())
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { finish(); });
    }

    // Starts the first text that needs a connection. Those settled on the spot (a local mailbox,
    // too long, no socket file) are taken off and the loop goes on, until a text is in flight or
    // the queue is empty.
    void next()
    {
        while (!m_socket && !m_posts.isEmpty()) {
            const Post& post = m_posts.head();
            const QByteArray utf8 = post.text.toUtf8();
            if (localBoxes().contains(post.handle) || quint32(utf8.size()) > Mailbox::kMaxMessageBytes) {
                Mailbox::sendText(post.handle, post.text, 0);   // handed over directly, or refused
                m_posts.dequeue();
                continue;
            }
            const QString path = post.handle ? Mailbox::socketPath(post.handle) : QString();
            if (path.isEmpty() || !QFileInfo::exists(path)) {
                m_posts.dequeue();
                continue;
            }
            m_written = false;
            m_socket = new QLocalSocket(this);
            connect(m_socket, &QLocalSocket::connected, this, [this] { write(); });
            // The first byte back ends the text whatever its value: a posted text reports no
            // result to its sender.
            connect(m_socket, &QLocalSocket::readyRead, this, [this] { finish(); });
            connect(m_socket, &QLocalSocket::errorOccurred, this, [this] { finish(); });
            connect(m_socket, &QLocalSocket::disconnected, this, [this] { finish(); });
            // Started before connecting, because the connection can succeed or fail within that
            // call, and finish() must then have a running timer to stop.
            m_deadline.start(post.timeoutMs);
            m_socket->connectToServer(path);
        }
    }

    void write()
    {
        if (!m_socket || m_written)
            return;
        // Set before anything is sent, so that the connected signal and flush() cannot write the
        // frame twice.
        m_written = true;
        if (!peerIsUs(m_socket->socketDescriptor())) {
            finish();
            return;
        }
        m_socket->write(framed(m_posts.head().text.toUtf8()));
    }

    // The text in flight is done with: taken, refused or given up.
    void finish()
    {
        // The answer, an error, the disconnect and the deadline can each lead here for the same
        // text. Only the first gets past this line; a second would take the next text off the
        // queue unsent.
        if (!m_socket)
            return;
        m_deadline.stop();
        QLocalSocket* socket = m_socket;
        m_socket = nullptr;
        // abort() can emit disconnected at once, and this may be running inside one of the
        // socket's own signals: hence the blocked signals and the deferred delete.
        socket->blockSignals(true);
        socket->abort();
        socket->deleteLater();
        if (!m_posts.isEmpty())
            m_posts.dequeue();
        // Started from the event loop, so that a row of failing texts does not nest one call
        // inside another.
        QTimer::singleShot(0, this, [this] { next(); });
    }

    QQueue<Post> m_posts;   // the head is the text in flight while m_socket is set
    QLocalSocket* m_socket = nullptr;
    bool m_written = false;
    QTimer m_deadline;
};

} // namespace

void Mailbox::postText(quint32 handle, const QString& text, int timeoutMs)
{
    if (handle == 0)
        return;
    PostQueue::instance().add({handle, text, timeoutMs});
}

int Mailbox::pendingPosts()
{
    return PostQueue::instance().pending();
}

void Mailbox::flushPosts(int ms)
{
    PostQueue::instance().flush(ms);
}

bool Mailbox::peerAllowed(long peerUid)
{
    // The sign is checked first because -1 stands for credentials that could not be read.
    return peerUid >= 0 && peerUid == long(::getuid());
}

QString Mailbox::folder()
{
    const QString runtime = folders::runtimeDir();
    if (runtime.isEmpty())
        return {};
    // A session's runtime folder holds a folder of ours; our private temp folder, the runtime
    // folder where the session names none, is that folder itself.
    const QString dir = runtime == QDir::cleanPath(folders::privateTempDir())
                            ? runtime
                            : QDir(runtime).filePath(QStringLiteral("dunmar"));
    // An empty result means there is no usable folder; open(), socketPath() and
    // removeStaleSockets() all stop on it.
    return folders::makePrivateDir(dir) ? dir : QString();
}

QString Mailbox::socketPath(quint32 handle)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    return dir + QLatin1Char('/') + handleToText(handle);
}

QString Mailbox::handleToText(quint32 handle)
{
    // Eight upper-case digits with leading zeros, so 0x134801 gives "00134801".
    // removeStaleSockets() recognises socket files by this form.
    return QStringLiteral("%1").arg(handle, 8, 16, QLatin1Char('0')).toUpper();
}

// Takes one to eight hex digits, blanks around them allowed. Since 0 is returned both for "0" and
// for a text that is no handle, ok is what tells them apart.
quint32 Mailbox::textToHandle(const QString& text, bool* ok)
{
    bool parsed = false;
    quint32 value = 0;
    const QString t = text.trimmed();
    if (!t.isEmpty() && t.size() <= 8) {
        parsed = true;
        // Each character is checked first because toUInt() with base 16 would also take a sign or
        // a "0x" prefix.
        for (QChar c : t) {
            if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7F) {
                parsed = false;
                break;
            }
        }
        if (parsed)
            value = t.toUInt(&parsed, 16);
    }
    if (ok)
        *ok = parsed;
    return parsed ? value : 0;
}

Mailbox::Mailbox(QObject* parent) : QObject(parent) {}

Mailbox::~Mailbox()
{
    // Out of the table first, so that no local text is handed to a mailbox that is being
    // destroyed.
    localBoxes().remove(m_handle);
    if (m_server)
        m_server->close();   // removes the socket file
}

void Mailbox::closeAll()
{
    // The mailboxes stay in the table: other processes no longer reach them, but texts from this
    // process are still delivered.
    for (Mailbox* box : std::as_const(localBoxes())) {
        if (box->m_server)
            box->m_server->close();   // removes the socket file
    }
}

// Null when no mailbox could be opened; otherwise the parent, if given, owns the result.
Mailbox* Mailbox::create(QObject* parent)
{
    auto* box = new Mailbox(parent);
    if (!box->open()) {
        delete box;
        return nullptr;
    }
    return box;
}

void Mailbox::removeStaleSockets()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return;
    static const QRegularExpression handleName(QStringLiteral("^[0-9A-F]{8}$"));
    // QDir::System is what makes the listing include sockets.
    const QStringList names = QDir(dir).entryList(QDir::System | QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!handleName.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + name);
        struct stat st {};
        // lstat() looks at the entry itself, so a symbolic link is passed over and not followed.
        // Only sockets owned by this user go on to the probe.
        if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
            continue;
        // Only a refused connection means that nobody listens there; a full queue is a live,
        // busy process.
        const bool stale = probeSocket(path).listening == Probe::Nobody;
        if (stale)
            ::unlink(path.constData());
    }
}

bool Mailbox::open()
{
    if (folder().isEmpty())
        return false;
    static bool staleRemoved = false;
    // Once per process, at the first mailbox opened.
    if (!staleRemoved) {
        staleRemoved = true;
        removeStaleSockets();
    }
    // The low 22 bits of the process id sit above the ten counter bits: process 1234 with counter
    // 1 gives 0x134801.
    const quint32 base = (quint32(::getpid()) & 0x3FFFFF) << 10;
    // 1024 attempts take the counter through each of its values once.
    for (int attempt = 0; attempt < 1024; ++attempt) {
        const quint32 handle = base | nextCounter();
        if (handle == 0 || localBoxes().contains(handle))
            continue;
        const QString path = socketPath(handle);
        if (path.isEmpty())
            return false;
        if (QFileInfo::exists(path)) {
            // Left by an earlier process with the same id, or alive? Only a live one answers.
            QLocalSocket probe;
            probe.connectToServer(path);
            if (probe.waitForConnected(200)) {
                probe.abort();
                continue;
            }
            QLocalServer::removeServer(path);
        }
        auto* server = new QLocalServer(this);
        // Set before listen(), which applies the access rights when it makes the socket.
        server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server->listen(path)) {
            delete server;
            continue;
        }
        m_server = server;
        m_handle = handle;
        // Entered only once the server listens, so a failed attempt leaves nothing in the table.
        localBoxes().insert(handle, this);
        connect(server, &QLocalServer::newConnection, this, &Mailbox::onNewConnection);
        return true;
    }
    return false;
}

void Mailbox::onNewConnection()
{
    while (m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!peerIsUs(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Must hold the largest text and its four-byte header: with a smaller buffer
        // bytesAvailable() would never reach the full length, and onReadyRead() would wait for
        // ever.
        socket->setReadBufferSize(qint64(kMaxMessageBytes) + 8);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before the connect above have no readyRead still to come.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

// Runs again as bytes arrive and acts only on a complete frame: for "hi" it waits until six bytes
// are there.
void Mailbox::onReadyRead(QLocalSocket* socket)
{
    // Once answered, further bytes on the same connection are ignored, so one connection delivers
    // one text at most.
    if (socket->property("dunmarDone").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    uchar header[4];
    // Peeked and not read, so that the next call finds the header again if the text is still
    // incomplete.
    socket->peek(reinterpret_cast<char*>(header), 4);
    const quint32 length = qFromBigEndian<quint32>(header);
    auto answer = [socket](char byte) {
        socket->setProperty("dunmarDone", true);
        socket->write(&byte, 1);
        socket->flush();
        socket->disconnectFromServer();
    };
    // Refused on the header alone, without waiting for the text.
    if (length > kMaxMessageBytes) {
        answer(kRefused);
        return;
    }
    if (socket->bytesAvailable() < qint64(length) + 4)
        return;
    socket->read(4);
    const QByteArray utf8 = socket->read(length);
    answer(deliver(utf8) ? kAck : kRefused);
}

// Where local and socket texts meet. Directly connected receivers of textReceived have run before
// this returns, and so before the sender gets its kAck.
bool Mailbox::deliver(const QByteArray& utf8)
{
    if (quint32(utf8.size()) > kMaxMessageBytes)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return false;
    if (m_accept && !m_accept(text))
        return false;
    emit textReceived(text);
    return true;
}

// True only when the receiver took the text. False after a timeout does not prove the opposite:
// the text may have been delivered and only the answer been late.
bool Mailbox::sendText(quint32 handle, const QString& text, int timeoutMs)
{
    if (handle == 0)
        return false;
    const QByteArray utf8 = text.toUtf8();
    if (quint32(utf8.size()) > kMaxMessageBytes)
        return false;
    // The timeout plays no part here: the call lasts as long as the receivers take.
    if (Mailbox* local = localBoxes().value(handle))
        return local->deliver(utf8);

    const QString path = socketPath(handle);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // One deadline for connecting, writing and the answer together, not one for each.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    if (!peerIsUs(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(framed(utf8));
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char reply = 0;
    socket.read(&reply, 1);
    socket.disconnectFromServer();
    return reply == kAck;
}

// The process id of the listener, 0 when nobody listens, or -1 when that cannot be told or the
// listener belongs to another user.
qint64 Mailbox::listenerPid(quint32 handle)
{
    if (handle == 0)
        return 0;
    if (localBoxes().contains(handle))
        return qint64(::getpid());
    const QString path = socketPath(handle);
    if (path.isEmpty())
        return -1;
    const Probe probe = probeSocket(QFile::encodeName(path));
    if (probe.listening == Probe::Nobody)
        return 0;
    if (probe.listening == Probe::Yes && peerAllowed(probe.uid) && probe.pid > 0)
        return probe.pid;
    return -1;
}

bool Mailbox::sendText(const QString& hexHandle, const QString& text, int timeoutMs)
{
    bool ok = false;
    const quint32 handle = textToHandle(hexHandle, &ok);
    // A text that is no handle gives false and nothing is sent.
    return ok && sendText(handle, text, timeoutMs);
}

} // namespace platform
