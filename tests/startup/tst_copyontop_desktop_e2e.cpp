// The second copy in front, as a user sees it on a plain X11 desktop: the real repair run on a
// virtual X server with openbox opens a file with lines lacking a date, and the second copy it
// starts must stand above the first copy's (greyed) main window and be the active window, its own
// pixels on the screen, however the first copy's window is activated meanwhile: not at all, by its
// program, or by the user through the desktop (a click on it, a task bar). Every start runs with
// busy loops on all the cores, where the two processes and the window manager race.
#include "support/Fixtures.h"
#include "support/PlainDesktop.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const char* kSettings = R"SQL(
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays)
VALUES (NULL, 0, 1, 0, '(none)', 30);
)SQL";

// Busy loops on every core while they live.
class BusyCores {
public:
    BusyCores()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i)
            m_loops.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread& t : m_loops)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_loops;
};

enum class Activation { None, ByProgram, ByUser };

// The share of the pixels of the copy's own picture of its window that the screen shows at the
// window's place (the part of it on the screen).
double shareSeen(const QImage& screen, const QImage& own, const QRect& place)
{
    const QRect shown = place & screen.rect();
    if (screen.isNull() || own.isNull() || shown.isEmpty() || own.size() != place.size())
        return 0;
    const QImage a = screen.copy(shown).convertToFormat(QImage::Format_RGB32);
    const QImage b = own.copy(shown.translated(-place.topLeft())).convertToFormat(QImage::Format_RGB32);
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            same += (la[x] | 0xff000000) == (lb[x] | 0xff000000);
    }
    return double(same) / (qint64(a.width()) * a.height());
}

// The nearly whole window: what differs may only be a detail such as a focus mark.
constexpr double kSeen = 0.97;

} // namespace

class tst_copyontop_desktop_e2e : public QObject {
    Q_OBJECT
private slots:
    void secondCopyInFront_data();
    void secondCopyInFront();
};

void tst_copyontop_desktop_e2e::secondCopyInFront_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<Activation>("activation");
    QTest::addColumn<int>("start");
    for (const QSize& screen : testsupport::PlainDesktop::testScreens()) {
        const QByteArray size = testsupport::PlainDesktop::screenName(screen);
        for (int start = 1; start <= 2; ++start) {
            const QByteArray n = ", start " + QByteArray::number(start);
            QTest::newRow(size + ", first window left alone" + n) << screen << Activation::None << start;
            QTest::newRow(size + ", first window activated by its program" + n) << screen << Activation::ByProgram << start;
            QTest::newRow(size + ", first window activated by the user" + n) << screen << Activation::ByUser << start;
        }
    }
}

void tst_copyontop_desktop_e2e::secondCopyInFront()
{
    QFETCH(QSize, screen);
    QFETCH(Activation, activation);
    QFETCH(int, start);
    START_PLAIN_DESKTOP(desktop, screen);

    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildCfxFromSql(
        run.env.data,
        QString::fromUtf8(kSettings) + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
            + testsupport::fixtureText(QStringLiteral("lines-to-complete.sql")),
        QStringLiteral("shop.cfx"));
    const QString shot = run.path(QStringLiteral("own.png"));
    BusyCores busy;
    QVERIFY(run.start({QStringLiteral("open ") + cfx},
                      {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                       {QStringLiteral("DISPLAY"), desktop.display()},
                       {QStringLiteral("XDG_RUNTIME_DIR"), run.path(QStringLiteral("run"))}},
                      {QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt")),
                       QStringLiteral("waitfile ") + run.path(QStringLiteral("active")),
                       QStringLiteral("shot frmMain ") + shot,
                       QStringLiteral("waitfile ") + run.path(QStringLiteral("seen")),
                       QStringLiteral("click cmdCancel")}));
    QVERIFY(run.waitFor([&] { return QFile::exists(run.path(QStringLiteral("shown.txt"))); }));

    // The two windows: the first copy's main window, and the second copy's.
    const qint64 firstPid = run.process.processId();
    QString first, second;
    QStringList order;
    const auto findWindows = [&] {
        order = desktop.stackingOrder();
        first.clear();
        second.clear();
        for (const QString& id : order)
            (desktop.processOf(id) == firstPid ? first : second) = id;
        return !first.isEmpty() && !second.isEmpty();
    };
    QVERIFY2(testsupport::waitUntil(findWindows), qPrintable(order.join(QLatin1Char(' '))));
    const auto inFront = [&] {
        order = desktop.stackingOrder();
        return order.indexOf(second) > order.indexOf(first) && desktop.activeWindow() == second;
    };
    const auto what = [&] {
        return QStringLiteral("first copy %1, second copy %2; stacking from the bottom: %3; active: %4")
            .arg(first, second, order.join(QLatin1Char(' ')), desktop.activeWindow());
    };
    // As it comes: on top and active.
    QVERIFY2(testsupport::waitUntil(inFront), qPrintable(what()));
    QFile(run.path(QStringLiteral("active"))).open(QIODevice::WriteOnly);
    // The copy's own picture of its window, once it is whole.
    QImage own;
    QVERIFY(run.waitFor([&] { return own.load(shot); }));

    if (activation != Activation::None) {
        QVERIFY2(desktop.activate(first, activation == Activation::ByUser), "the window manager did not answer");
        QVERIFY2(inFront(), qPrintable(what()));
    }

    // Its own pixels at its place on the screen, not the first window's.
    const QRect place = desktop.placeOf(second);
    QImage picture;
    double seen = 0;
    testsupport::waitUntil([&] {
        picture = desktop.picture();
        seen = shareSeen(picture, own, place);
        return seen >= kSeen;
    });
    testsupport::PlainDesktop::keepPicture(picture, QStringLiteral("copyontop-desktop"));
    QVERIFY2(seen >= kSeen, qPrintable(QStringLiteral("%1% of the second copy's window seen at %2; %3")
                                           .arg(seen * 100, 0, 'f', 1)
                                           .arg(testsupport::ProgramRun::rectText(place), what())));
    QVERIFY2(inFront(), qPrintable(what()));
    QFile(run.path(QStringLiteral("seen"))).open(QIODevice::WriteOnly);
    QVERIFY(run.finished());
    Q_UNUSED(start);
}

QTEST_MAIN(tst_copyontop_desktop_e2e)
#include "tst_copyontop_desktop_e2e.moc"
