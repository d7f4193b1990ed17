// The match search as a user sees it on a plain X11 desktop (a window manager without a
// compositor, which ignores a window's transparency): the real program on a virtual X server with
// openbox, pictures of the whole screen taken from outside every 250 ms from the click, and with
// each the windows the window manager has put on the screen. The passes are held until a picture
// has shown the wait window, and the page of the proposals for two pictures more, so that the wait
// is long whatever the machine. Each picture shows the main window, the wait window with its text
// and ring, the proposals, or the message that ends a search without them: never the matches
// window, nor any pixel of it, before its proposals.
#include "support/CoordRun.h"
#include "support/PlainDesktop.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <vector>

namespace {

// Two bank rows after the reset line up to the target date; with the fixture's own row of
// 2024-03-08 they pair with the three lines of match-lines.sql.
const QString kBankRows = QStringLiteral(
    "\nINSERT INTO leumiOsh VALUES "
    "('12-345', '2024-03-06', 0, 8, '4321-A', 'ספק חשבונית', 0, 640, 560),"
    "('12-345', '2024-03-07', 0, 9, NULL, 'העברה', 2000, 0, 2560);\n");

constexpr int kPictureEveryMs = 250;
const QString kMatchesTitle = QStringLiteral("התאמות");

enum class Outcome { Proposals, Nothing, Failure };

// What a picture shows of the search, one letter each: n nothing of it (the main window alone),
// w the wait window with its text, e the wait window without it, p the proposals, m the
// message that ends a search without proposals, b the matches window with an empty page, x the
// matches window on the screen (any part of it) without its proposals.
using Sign = QChar;

bool near(QRgb p, QRgb colour, int by = 40)
{
    return std::abs(qRed(p) - qRed(colour)) < by && std::abs(qGreen(p) - qGreen(colour)) < by
           && std::abs(qBlue(p) - qBlue(colour)) < by;
}

// The bounds of the pixels of exactly that colour, and their count.
QRect boundsOf(const QImage& picture, QRgb colour, int* count)
{
    QRect box;
    *count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] | 0xff000000) == colour) {
                ++*count;
                last = x;
                if (first < 0)
                    first = x;
            }
        if (first >= 0)
            box |= QRect(first, y, last - first + 1, 1);
    }
    return box;
}

int countNear(const QImage& picture, const QRect& area, QRgb colour)
{
    int n = 0;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += near(line[x], colour);
    }
    return n;
}

// The matches window's page: white, inside the window's light grey, above its buttons. Empty,
// it is a white rectangle of at least this size with nothing drawn in it.
constexpr int kPageMinWidth = 300;
constexpr int kPageMinHeight = 60;

// The largest rectangle of pure white whose rows all run the same width from the same left edge,
// found as runs of white lines: the empty page of the matches window.
bool hasEmptyPage(const QImage& picture)
{
    const QRgb white = qRgb(0xff, 0xff, 0xff);
    int runLeft = -1, runRight = -1, runHeight = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // The longest white stretch of this line.
        int bestLeft = -1, bestRight = -1;
        for (int x = 0; x < picture.width();) {
            if ((line[x] | 0xff000000) != white) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < picture.width() && (line[x] | 0xff000000) == white)
                ++x;
            if (x - left > bestRight - bestLeft)
                bestLeft = left, bestRight = x;
        }
        if (bestRight - bestLeft >= kPageMinWidth && bestLeft == runLeft && bestRight == runRight) {
            if (++runHeight >= kPageMinHeight)
                return true;
        } else {
            runLeft = bestLeft;
            runRight = bestRight;
            runHeight = bestRight - bestLeft >= kPageMinWidth ? 1 : 0;
        }
    }
    return false;
}

// A square of kIconSquare pixels wholly of that colour: the inside of a message box's icon (the
// main window draws that colour only in lines and letters).
constexpr int kIconSquare = 6;

bool hasSolidSquare(const QImage& picture, QRgb colour)
{
    // For each column, the rows in a row so far whose run of the colour ending there is long
    // enough.
    std::vector<int> tall(size_t(picture.width()), 0);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int run = 0;
        for (int x = 0; x < picture.width(); ++x) {
            run = (line[x] | 0xff000000) == colour ? run + 1 : 0;
            tall[size_t(x)] = run >= kIconSquare ? tall[size_t(x)] + 1 : 0;
            if (tall[size_t(x)] >= kIconSquare)
                return true;
        }
    }
    return false;
}

Sign signIn(const QImage& picture, Outcome outcome)
{
    // The proposals: rows in the match page's colours.
    int rows = 0;
    for (QRgb colour : {qRgb(0x99, 0x99, 0xff), qRgb(0xbb, 0xbb, 0xff), qRgb(0xdd, 0xdd, 0xff),
                        qRgb(0xee, 0xee, 0xff), qRgb(0xaa, 0xff, 0xaa)}) {
        int n = 0;
        boundsOf(picture, colour, &n);
        rows += n;
    }
    if (rows > 2000)
        return QLatin1Char('p');
    if (hasEmptyPage(picture))
        return QLatin1Char('b');
    // The wait window: a box of its pale background with its dark text (and its blue ring).
    int pale = 0;
    const QRect box = boundsOf(picture, qRgb(0xf4, 0xf7, 0xfb), &pale);
    if (pale >= 5000) {
        // (A window shown over it may hide the ring for a moment, while it draws itself.)
        return countNear(picture, box, qRgb(0x1e, 0x3a, 0x5f)) > 150 ? QLatin1Char('w') : QLatin1Char('e');
    }
    // The message box: its icon, a yellow warning sign (nothing found) or a red stop (failure).
    if (outcome != Outcome::Proposals
        && hasSolidSquare(picture, outcome == Outcome::Failure ? qRgb(0xff, 0, 0) : qRgb(0xff, 0xff, 0)))
        return QLatin1Char('m');
    return QLatin1Char('n');
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class tst_matchwait_desktop_e2e : public QObject {
    Q_OBJECT
private slots:
    void noEmptyMatchesWindowFromTheClickOn_data();
    void noEmptyMatchesWindowFromTheClickOn();
};

void tst_matchwait_desktop_e2e::noEmptyMatchesWindowFromTheClickOn_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<Outcome>("outcome");
    for (const QSize& screen : testsupport::PlainDesktop::testScreens()) {
        const QByteArray size = testsupport::PlainDesktop::screenName(screen);
        QTest::newRow(size + ", proposals") << screen << Outcome::Proposals;
        QTest::newRow(size + ", nothing found") << screen << Outcome::Nothing;
        QTest::newRow(size + ", failure") << screen << Outcome::Failure;
    }
}

void tst_matchwait_desktop_e2e::noEmptyMatchesWindowFromTheClickOn()
{
    QFETCH(QSize, screen);
    QFETCH(Outcome, outcome);
    if (const QString why = testsupport::PlainDesktop::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    testsupport::PlainDesktop desktop(screen);
    QVERIFY2(desktop.started(), qPrintable(desktop.startFailure()));

    // Without the lines of match-lines.sql no line pairs with a bank row; a folder where the page
    // of the proposals is written makes the search fail.
    testsupport::CoordRun run(kBankRows, outcome == Outcome::Nothing
                                             ? QString()
                                             : testsupport::fixtureText(QStringLiteral("match-lines.sql")));
    if (outcome == Outcome::Failure)
        QVERIFY(QDir().mkpath(run.env.temp(QStringLiteral("matchPage.htm"))));
    run.display = desktop.display();
    // The passes wait until the test has seen the wait window; the page of the proposals until
    // the test has taken two pictures of the matches window waiting for it.
    QStringList actions{QStringLiteral("click cmdBankCoordination"),
                        QStringLiteral("hold matches"),
                        QStringLiteral("hold matchpage"),
                        QStringLiteral("text lblFileName ") + run.path(QStringLiteral("clicked.txt")),
                        QStringLiteral("click cmdGo"),
                        QStringLiteral("waitfile ") + run.path(QStringLiteral("wait-seen.txt")),
                        QStringLiteral("release matches")};
    if (outcome == Outcome::Proposals)
        actions << QStringLiteral("window frmMatches")
                << QStringLiteral("text lblFileName ") + run.path(QStringLiteral("page-held.txt"))
                << QStringLiteral("waitfile ") + run.path(QStringLiteral("page-held-seen.txt"))
                << QStringLiteral("release matchpage");
    actions << QStringLiteral("waitfile ") + run.path(QStringLiteral("end-seen.txt"))
            << (outcome == Outcome::Proposals ? QStringLiteral("click cmdCancel")
                                              : QStringLiteral("key Return"))   // the message's OK
            << QStringLiteral("focus msfgMain")
            << QStringLiteral("text lblFileName ") + run.path(QStringLiteral("done.txt"));
    run.start(actions);
    QVERIFY(run.waitForFile(QStringLiteral("clicked.txt")));

    // Pictures from the click until the end of the search is in sight.
    const auto tell = [&run](const QString& name) { QFile(run.path(name)).open(QIODevice::WriteOnly); };
    const QChar end = outcome == Outcome::Proposals ? QLatin1Char('p') : QLatin1Char('m');
    QString seen;
    QImage fault, last;
    int whilePageHeld = 0;
    QString heldSeen;   // the matches window on the screen while its page was held
    QDeadlineTimer limit(testsupport::wholeRunLimit());
    while (!seen.endsWith(end) && !limit.hasExpired() && run.process.state() != QProcess::NotRunning) {
        QElapsedTimer taking;
        taking.start();
        const bool pageHeld = QFile::exists(run.path(QStringLiteral("page-held.txt")));
        // The matches window on the screen, read before the picture: the picture shows at least
        // as much of the search.
        bool matchesOnScreen = false;
        for (const QRect& place : desktop.normalWindows(kMatchesTitle))
            matchesOnScreen = matchesOnScreen || place.intersects(QRect(QPoint(0, 0), screen));
        last = desktop.picture().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!last.isNull(), "no picture of the screen");
        Sign sign = signIn(last, outcome);
        if (matchesOnScreen && sign != QLatin1Char('p'))
            sign = QLatin1Char('x');
        seen += sign;
        if (fault.isNull() && QStringLiteral("bex").contains(sign))
            fault = last;   // (an x kept for a look: it may also be the moment before the proposals)
        if (sign == QLatin1Char('w'))
            tell(QStringLiteral("wait-seen.txt"));
        // While the page is held the matches window cannot have drawn its proposals.
        if (pageHeld && whilePageHeld < 2 && sign == QLatin1Char('x'))
            heldSeen += sign;
        if (pageHeld && ++whilePageHeld == 2)
            tell(QStringLiteral("page-held-seen.txt"));
        QThread::msleep(std::max<qint64>(0, kPictureEveryMs - taking.elapsed()));
    }
    tell(QStringLiteral("end-seen.txt"));
    qInfo("pictures: %s", qPrintable(seen));
    // Kept for a look: the first picture of an empty window, else the end in sight.
    testsupport::PlainDesktop::keepPicture(fault.isNull() ? last : fault, QStringLiteral("matchwait-desktop"));

    QVERIFY(run.finished());
    QVERIFY(QFile::exists(run.path(QStringLiteral("done.txt"))));
    // Nothing of the search, then the wait window from its first picture on until the end is
    // in sight, and the matches window on the screen only with its proposals: never while its page
    // is held, and once it is drawn only between the window manager's putting it on the screen
    // and its first drawing there (the moment any window shows its frame alone).
    QVERIFY2(heldSeen.isEmpty(), qPrintable(seen));
    QVERIFY2(QRegularExpression(QStringLiteral("^n*w[wn]*x*%1+$").arg(end)).match(seen).hasMatch(), qPrintable(seen));
}

QTEST_MAIN(tst_matchwait_desktop_e2e)
#include "tst_matchwait_desktop_e2e.moc"
