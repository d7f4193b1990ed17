#include "support/PlainDesktop.h"

#include "support/Render.h"
#include "support/TestWaits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <xcb/xcb.h>

namespace testsupport {

namespace {
const QStringList kPrograms{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("import"),
                            QStringLiteral("xprop"), QStringLiteral("xwininfo")};
// Starts made before the desktop is given up; each may take its share of the wait limit.
constexpr int kStarts = 3;

// The desktop ends with the test, also when the test is ended from outside.
void endWithTheTest(QProcess& p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void endProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(testWaitLimit())) {
        p.kill();
        p.waitForFinished(testWaitLimit());
    }
}

// Reads what p writes until it has written `until`, p has ended, or one of `others` has ended;
// false on the limit or an end.
bool readUntil(QProcess& p, QByteArray& out, const QByteArray& until, QDeadlineTimer limit,
               std::initializer_list<const QProcess*> others = {})
{
    const auto othersRun = [&others] {
        for (const QProcess* o : others)
            if (o->state() == QProcess::NotRunning)
                return false;
        return true;
    };
    while (!out.contains(until)) {
        if (p.state() == QProcess::NotRunning || !othersRun() || limit.hasExpired())
            return false;
        if (p.waitForReadyRead(100))
            out += p.readAllStandardOutput();
    }
    return true;
}

// A number after `label` in a line of xwininfo's answer.
int valueAfter(const QString& text, const QString& label)
{
    const QRegularExpression line(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?\\d+)"));
    return line.match(text).captured(1).toInt();
}
} // namespace

QStringList PlainDesktop::missingPrograms()
{
    QStringList missing;
    for (const QString& p : kPrograms)
        if (QStandardPaths::findExecutable(p).isEmpty())
            missing << p;
    return missing;
}

QString PlainDesktop::unavailable()
{
    const QStringList missing = missingPrograms();
    return missing.isEmpty() ? QString()
                             : QStringLiteral("no plain desktop: needs %1 (scripts/install-deps installs them)")
                                   .arg(missing.join(QStringLiteral(", ")));
}

QList<QSize> PlainDesktop::testScreens()
{
    return {QSize(1024, 768), QSize(1280, 1024)};
}

QByteArray PlainDesktop::screenName(const QSize& screen)
{
    return QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
}

void PlainDesktop::keepPicture(const QImage& picture, const QString& name)
{
    static const QRegularExpression notInName(QStringLiteral("[^0-9a-z]+"));
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(notInName, QStringLiteral("-"));
    picture.save(rendersDir() + QLatin1Char('/') + name + QLatin1Char('-') + tag + QStringLiteral(".png"));
}

QString PlainDesktop::startFailure() const
{
    return QStringLiteral("the virtual X server with its window manager did not start: ")
           + m_failures.join(QStringLiteral("; "));
}

PlainDesktop::PlainDesktop(const QSize& screen)
{
    // Each start waits longer than the one before: a third of the limit, two thirds, the whole.
    for (int i = 0; i < kStarts && !start(screen, testWaitLimit() / kStarts * (i + 1)); ++i)
        stop();
}

PlainDesktop::~PlainDesktop()
{
    stop();
}

void PlainDesktop::stop()
{
    endProcess(m_manager);
    endProcess(m_server);
    m_display.clear();
}

// One start: the server, which picks a free display and writes its number to the descriptor
// named once it takes clients; then the window manager, which is up once it names its check
// window on the root (as a window manager that follows the desktop standards does), watched as
// it comes up.
bool PlainDesktop::start(const QSize& screen, int limitMs)
{
    const QDeadlineTimer limit(limitMs);
    // What the programs say goes to files (a pipe nobody reads could fill and stop them).
    const QString serverSays = m_logs.filePath(QStringLiteral("xvfb.txt"));
    const QString managerSays = m_logs.filePath(QStringLiteral("openbox.txt"));
    const auto failed = [this](const QString& what, const QString& says) {
        QFile f(says);
        m_failures << what + QStringLiteral(": ")
                          + QString::fromLocal8Bit(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray())
                                .simplified()
                                .right(300);
        return false;
    };
    endWithTheTest(m_server);
    m_server.setStandardErrorFile(serverSays);
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    QByteArray number;
    if (!readUntil(m_server, number, "\n", limit))
        return failed(QStringLiteral("Xvfb did not take clients"), serverSays);
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), display);
    // Watches the root from before the window manager starts: its properties are written again
    // at each change (all of them: the check's name does not exist on the server before).
    QProcess watch;
    watch.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                          QStringLiteral("-spy")});
    m_manager.setProcessEnvironment(e);
    endWithTheTest(m_manager);
    m_manager.setStandardOutputFile(QProcess::nullDevice());
    m_manager.setStandardErrorFile(managerSays);
    m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QByteArray root;
    const bool up = readUntil(watch, root, "_NET_SUPPORTING_WM_CHECK(WINDOW): window id #", limit,
                              {&m_manager, &m_server});
    watch.kill();
    watch.waitForFinished(testWaitLimit());
    if (!up)
        return failed(QStringLiteral("openbox did not come up (%1)").arg(QString::fromLatin1(root.simplified().right(200))),
                      managerSays);
    m_display = display;
    return true;
}

QByteArray PlainDesktop::xprop(const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));   // names written as they are
    p.setProcessEnvironment(e);
    p.start(QStringLiteral("xprop"), QStringList{QStringLiteral("-display"), m_display} + arguments);
    return p.waitForFinished(testWaitLimit()) ? p.readAllStandardOutput() : QByteArray();
}

QList<QRect> PlainDesktop::normalWindows(const QString& title)
{
    QList<QRect> out;
    // "_NET_CLIENT_LIST(WINDOW): window id # 0x400006, 0x600003"
    const QByteArray clients = xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    const qsizetype at = clients.indexOf('#');
    if (at < 0)
        return out;
    for (const QByteArray& id : clients.mid(at + 1).split(',')) {
        const QString window = QString::fromLatin1(id.trimmed());
        const QString props = QString::fromUtf8(
            xprop({QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME"),
                   QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("_NET_FRAME_EXTENTS")}));
        // "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_WINDOW_TYPE_NORMAL": the
        // first type is the window's, the others fall-backs.
        static const QRegularExpression type(QStringLiteral("_NET_WM_WINDOW_TYPE\\(ATOM\\) = (\\w+)"));
        if (!props.contains(QLatin1Char('"') + title + QLatin1Char('"'))
            || type.match(props).captured(1) != QLatin1String("_NET_WM_WINDOW_TYPE_NORMAL"))
            continue;
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), m_display, QStringLiteral("-id"), window});
        if (!info.waitForFinished(testWaitLimit()))
            continue;
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        QRect place(valueAfter(text, QStringLiteral("Absolute upper-left X:")),
                    valueAfter(text, QStringLiteral("Absolute upper-left Y:")),
                    valueAfter(text, QStringLiteral("Width:")), valueAfter(text, QStringLiteral("Height:")));
        // Its frame: "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        const QRegularExpression frame(QStringLiteral("_NET_FRAME_EXTENTS\\(CARDINAL\\) = (\\d+), (\\d+), (\\d+), (\\d+)"));
        if (const auto m = frame.match(props); m.hasMatch())
            place.adjust(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
        out << place;
    }
    return out;
}

QImage PlainDesktop::picture()
{
    QProcess import;
    import.setStandardErrorFile(QProcess::nullDevice());
    // A portable pixmap: quick to write and to read.
    import.start(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                                            QStringLiteral("root"), QStringLiteral("ppm:-")});
    if (!import.waitForFinished(testWaitLimit()) || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PPM");
}

QStringList PlainDesktop::windowsOn(const QByteArray& rootProperty)
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x60000a, 0x80000a"
    const QByteArray text = xprop({QStringLiteral("-root"), QString::fromLatin1(rootProperty)});
    const qsizetype at = text.indexOf('#');
    QStringList ids;
    if (at >= 0)
        for (const QByteArray& id : text.mid(at + 1).split(','))
            if (!id.trimmed().isEmpty())
                ids << QString::fromLatin1(id.trimmed());
    return ids;
}

QStringList PlainDesktop::stackingOrder()
{
    return windowsOn("_NET_CLIENT_LIST_STACKING");
}

QString PlainDesktop::activeWindow()
{
    const QStringList active = windowsOn("_NET_ACTIVE_WINDOW");
    return active.isEmpty() || active.first() == QLatin1String("0x0") ? QString() : active.first();
}

qint64 PlainDesktop::processOf(const QString& window)
{
    // "_NET_WM_PID(CARDINAL) = 1234"
    const QByteArray text = xprop({QStringLiteral("-id"), window, QStringLiteral("_NET_WM_PID")});
    const qsizetype at = text.indexOf('=');
    return at < 0 ? 0 : text.mid(at + 1).trimmed().toLongLong();
}

QRect PlainDesktop::placeOf(const QString& window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), m_display, QStringLiteral("-id"), window});
    if (!info.waitForFinished(testWaitLimit()))
        return {};
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    return QRect(valueAfter(text, QStringLiteral("Absolute upper-left X:")),
                 valueAfter(text, QStringLiteral("Absolute upper-left Y:")),
                 valueAfter(text, QStringLiteral("Width:")), valueAfter(text, QStringLiteral("Height:")));
}

bool PlainDesktop::activate(const QString& window, bool byUser)
{
    bool isId = false;
    const xcb_window_t target = xcb_window_t(window.toUInt(&isId, 16));
    if (!isId)
        return false;
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(
        xcb_connect(m_display.toLatin1().constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(c.get()))
        return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    const auto atom = [&c](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> r(
            xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, uint16_t(strlen(name)), name), nullptr),
            free);
        return r ? r->atom : xcb_atom_t(XCB_NONE);
    };
    const auto tellManager = [&](xcb_window_t about, xcb_atom_t what, uint32_t first) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = about;
        e.type = what;
        e.data.data32[0] = first;   // 1: from the program, 2: from the user
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c.get(), 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    };
    tellManager(target, atom("_NET_ACTIVE_WINDOW"), byUser ? 2 : 1);
    // The window manager handles its requests in order: once it has answered a later one (the
    // frame a window of our own would get, which it writes on that window), it has handled the
    // activation.
    const xcb_window_t probe = xcb_generate_id(c.get());
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    tellManager(probe, atom("_NET_REQUEST_FRAME_EXTENTS"), 0);
    xcb_flush(c.get());
    const QDeadlineTimer limit(testWaitLimit());
    for (;;) {
        std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> r(
            xcb_get_property_reply(c.get(), xcb_get_property(c.get(), 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4),
                                   nullptr),
            free);
        if (r && r->value_len > 0)
            return true;
        if (limit.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

} // namespace testsupport
