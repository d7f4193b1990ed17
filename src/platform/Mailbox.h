#pragma once
// Mailboxes: how a process sets the text of another process's window.
//
// A window that other processes address by handle registers a Mailbox. The handle is a 32-bit
// number, never 0, unique in this process, written as eight upper-case hexadecimal digits on
// command lines. Each mailbox listens on a local socket named by its handle in a private per-user
// folder (mode 0700). sendText() connects there, sends the text and returns once the receiving
// side has handled it (its textReceived signal has returned), as setting a window's text did.
//
// Wire format: a 4-byte big-endian length, then that many bytes of UTF-8. The receiver answers
// one byte: kAck when it took the text, kRefused otherwise (too long, undecodable).
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace platform {

class Mailbox : public QObject {
    Q_OBJECT
public:
    // Largest text (in UTF-8 bytes) that a mailbox accepts.
    static constexpr quint32 kMaxMessageBytes = 64 * 1024;
    static constexpr char kAck = 'K';
    static constexpr char kRefused = 'N';

    // Creates and opens a mailbox with a fresh handle; nullptr when the private folder is not
    // safe to use or the socket cannot be opened.
    static Mailbox* create(QObject* parent = nullptr);
    ~Mailbox() override;
    // Closes every mailbox this process opened and removes its socket: for ways out of the
    // process that run no destructors.
    static void closeAll();

    quint32 handle() const { return m_handle; }
    QString handleText() const { return handleToText(m_handle); }

    // The private folder the mailboxes live in (with no trailing separator), created mode 0700
    // when missing: $XDG_RUNTIME_DIR/dunmar when XDG_RUNTIME_DIR names a folder, else
    // <temp folder>/dunmar-<uid>, also where XDG_RUNTIME_DIR names that folder (as the program
    // sets it when the session names none: folders::provideRuntimeDir). Empty when the folder
    // cannot be made safe: not a directory, a symbolic link, or owned by another user.
    static QString folder();
    // The peer check of both ends: true only for a peer of this process's own user id; an id
    // that could not be read (-1) is refused.
    static bool peerAllowed(long peerUid);
    // The socket path of a handle.
    static QString socketPath(quint32 handle);

    // Eight upper-case hexadecimal digits, zero-filled ("0001A2B3").
    static QString handleToText(quint32 handle);
    // Parses one to eight hexadecimal digits (either case); *ok tells whether it parsed.
    static quint32 textToHandle(const QString& text, bool* ok = nullptr);

    // Delivers text to the mailbox with that handle and waits for it to be handled. True when the
    // peer took it. A handle of 0, a handle that no mailbox has, a peer of another user, a text
    // longer than kMaxMessageBytes, or no answer within timeoutMs all give false.
    static bool sendText(quint32 handle, const QString& text, int timeoutMs = 30000);
    static bool sendText(const QString& hexHandle, const QString& text, int timeoutMs = 30000);

    // The id of the process that keeps the mailbox with that handle open: this process for one
    // of its own. 0 when no process does any more (its socket is gone, or nobody listens on it:
    // the process ended, also without closing it); -1 when it cannot be told now (a full
    // queue, a peer of another user). Asks without waiting and sends nothing.
    static qint64 listenerPid(quint32 handle);

    // Delivers text to the mailbox with that handle without waiting: the call returns at once
    // and the text goes out from the event loop, after every text posted before it, to a peer
    // checked as sendText checks it. A peer that has not taken the text within timeoutMs loses
    // it; so does a handle of 0 or one that no mailbox has.
    static void postText(quint32 handle, const QString& text, int timeoutMs = 5000);
    // Texts posted and neither taken nor given up yet.
    static int pendingPosts();
    // For the ways out of the process: delivers what is still posted, waiting at most ms in all.
    static void flushPosts(int ms);

    // Decides, before textReceived, whether a text is taken: a text it refuses is not delivered
    // and its sender is answered kRefused. Without one every text is taken.
    void setAcceptor(std::function<bool(const QString& text)> accept) { m_accept = std::move(accept); }

    // Removes the sockets of the private folder that no process listens on any more (left by
    // processes that ended without closing their mailboxes); a socket that takes a connection is
    // kept, and so is everything that is not a mailbox's socket. Done once by the first mailbox a
    // process opens.
    static void removeStaleSockets();

signals:
    // A text arrived. Connect directly: the sender is answered when the slot returns.
    void textReceived(const QString& text);

private:
    explicit Mailbox(QObject* parent);
    bool open();
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    bool deliver(const QByteArray& utf8);

    quint32 m_handle = 0;
    QLocalServer* m_server = nullptr;
    std::function<bool(const QString&)> m_accept;
};

} // namespace platform
