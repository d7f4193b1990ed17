#include "platform/Mailbox.h"

#include "platform/Folders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>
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

} // namespace

bool Mailbox::peerAllowed(long peerUid)
{
    return peerUid >= 0 && peerUid == long(::getuid());
}

QString Mailbox::folder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString dir;
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir())
        dir = QDir(xdg).filePath(QStringLiteral("dunmar"));
    else
        dir = QDir(QDir::tempPath()).filePath(QStringLiteral("dunmar-%1").arg(::getuid()));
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
    return QStringLiteral("%1").arg(handle, 8, 16, QLatin1Char('0')).toUpper();
}

quint32 Mailbox::textToHandle(const QString& text, bool* ok)
{
    bool parsed = false;
    quint32 value = 0;
    const QString t = text.trimmed();
    if (!t.isEmpty() && t.size() <= 8) {
        parsed = true;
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
    localBoxes().remove(m_handle);
    if (m_server)
        m_server->close();   // removes the socket file
}

void Mailbox::closeAll()
{
    for (Mailbox* box : std::as_const(localBoxes())) {
        if (box->m_server)
            box->m_server->close();   // removes the socket file
    }
}

Mailbox* Mailbox::create(QObject* parent)
{
    auto* box = new Mailbox(parent);
    if (!box->open()) {
        delete box;
        return nullptr;
    }
    return box;
}

bool Mailbox::open()
{
    if (folder().isEmpty())
        return false;
    const quint32 base = (quint32(::getpid()) & 0x3FFFFF) << 10;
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
        server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server->listen(path)) {
            delete server;
            continue;
        }
        m_server = server;
        m_handle = handle;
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
        socket->setReadBufferSize(qint64(kMaxMessageBytes) + 8);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void Mailbox::onReadyRead(QLocalSocket* socket)
{
    if (socket->property("dunmarDone").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    uchar header[4];
    socket->peek(reinterpret_cast<char*>(header), 4);
    const quint32 length = qFromBigEndian<quint32>(header);
    auto answer = [socket](char byte) {
        socket->setProperty("dunmarDone", true);
        socket->write(&byte, 1);
        socket->flush();
        socket->disconnectFromServer();
    };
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

bool Mailbox::deliver(const QByteArray& utf8)
{
    if (quint32(utf8.size()) > kMaxMessageBytes)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return false;
    emit textReceived(text);
    return true;
}

bool Mailbox::sendText(quint32 handle, const QString& text, int timeoutMs)
{
    if (handle == 0)
        return false;
    const QByteArray utf8 = text.toUtf8();
    if (quint32(utf8.size()) > kMaxMessageBytes)
        return false;
    if (Mailbox* local = localBoxes().value(handle))
        return local->deliver(utf8);

    const QString path = socketPath(handle);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    if (!peerIsUs(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    uchar header[4];
    qToBigEndian<quint32>(quint32(utf8.size()), header);
    socket.write(reinterpret_cast<const char*>(header), 4);
    socket.write(utf8);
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

bool Mailbox::sendText(const QString& hexHandle, const QString& text, int timeoutMs)
{
    bool ok = false;
    const quint32 handle = textToHandle(hexHandle, &ok);
    return ok && sendText(handle, text, timeoutMs);
}

} // namespace platform
