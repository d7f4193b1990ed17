// The match search as a user sees it on a plain X11 desktop (a window manager without a
// compositor, which ignores a window's transparency): the real program on a virtual X server with
// openbox, read from outside. Pictures of the whole screen every 250 ms from the click show the
// main window, the wait window with its text and ring, or the message that ends a search without
// proposals. The matches window is watched all the while: from the moment the X server maps it,
// pictures of it are taken one after the other, a few milliseconds apart, until it shows a
// decision made in its page (the page itself drawing), and every one of them taken while no
// other window stands over it (the stacking and the picture read with the server held) shows its
// proposals with their ✓ and ✗ and the title's arrows: not its empty page, not its rows without
// their pictures, not the screen beneath showing through its frame. The passes
// are held until a picture has shown the wait window, and the page of the proposals for two
// pictures more, so that the wait is long whatever the machine. Maximised, or made as small as
// it goes, by the window manager, the matches window lays itself out again: its page fills it
// above its buttons, which stay whole at its foot. A window manager kept busy elsewhere maps the
// matches window only seconds after the program asked for it: meanwhile the program has pictured
// its page and its browser shows the page, yet the window, once mapped, shows its proposals from
// its first picture on, not the screen beneath it.
#include "support/CoordRun.h"
#include "support/DesktopWindows.h"
#include "support/PlainDesktop.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

// Two bank rows after the reset line up to the target date; with the fixture's own row of
// 2024-03-08 they pair with the three lines of match-lines.sql.
const QString kBankRows = QStringLiteral(
    "\nINSERT INTO leumiOsh VALUES "
    "('12-345', '2024-03-06', 0, 8, '4321-A', 'ספק חשבונית', 0, 640, 560),"
    "('12-345', '2024-03-07', 0, 9, NULL, 'העברה', 2000, 0, 2560);\n");

constexpr int kPictureEveryMs = 250;
// How often the windows the window manager manages are looked at, for the matches window mapped:
// often enough to picture it from its first frames on, seldom enough to leave the X server, which
// the program needs meanwhile, to the program on a busy machine.
constexpr int kLookEveryMs = 10;
// How long a busy window manager takes to map the matches window: longer than the program
// pictures its page and waits for its browser to show it.
constexpr int kManagerBusyMs = 15000;
const QString kMatchesTitle = QStringLiteral("התאמות");

enum class Outcome { Proposals, Nothing, Failure };

// What a picture of the screen shows of the search, one letter each: n nothing of it (the main
// window alone), w the wait window with its text, e the wait window without it, m the message
// that ends a search without proposals. A picture of the matches window: p its proposals, x
// anything else; u none taken, another window standing over it (the window manager may map a new
// window below the active one until the program raises it: the screen shows the windows above).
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

// The pixels of the proposals' rows (the match page's colours of a proposal, open, accepted or
// rejected) that a picture of the matches window shows at least: a tenth of one row.
constexpr int kProposalPixels = 1500;
const QRgb kRejectedRow = qRgb(0xff, 0xaa, 0xaa);
// The pictures drawn with the rows: the green tick of ✓ and the red cross of ✗ (about 50 pixels
// each, at least one of each in sight), and the yellow of the two arrows in the title (about
// 1,100 pixels each).
const QRgb kTick = qRgb(0x00, 0x80, 0x00);
const QRgb kCross = qRgb(0xc0, 0x00, 0x00);
const QRgb kArrows = qRgb(0xfb, 0xd7, 0x08);
constexpr int kMarkPixels = 40;
constexpr int kArrowPixels = 2 * 900;

// What a picture of the matches window shows, in pixels: of the proposals' rows, the ticks, the
// crosses and the arrows.
struct Shown {
    int rows = 0, ticks = 0, crosses = 0, arrows = 0;
    bool marks() const { return ticks >= kMarkPixels && crosses >= kMarkPixels; }
};

Shown shownIn(const QImage& picture)
{
    Shown shown;
    for (QRgb colour : {qRgb(0x99, 0x99, 0xff), qRgb(0xbb, 0xbb, 0xff), qRgb(0xdd, 0xdd, 0xff),
                        qRgb(0xee, 0xee, 0xff), qRgb(0xaa, 0xff, 0xaa), kRejectedRow}) {
        int n = 0;
        boundsOf(picture, colour, &n);
        shown.rows += n;
    }
    shown.ticks = countNear(picture, picture.rect(), kTick);
    shown.crosses = countNear(picture, picture.rect(), kCross);
    shown.arrows = countNear(picture, picture.rect(), kArrows);
    return shown;
}

// The colour most pixels of the picture have, and their share in percent.
QRgb commonestColour(const QImage& picture, int* percent)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            ++counts[line[x] | 0xff000000];
    }
    QRgb commonest = 0;
    int most = 0;
    for (auto c = counts.cbegin(); c != counts.cend(); ++c)
        if (c.value() > most) {
            commonest = c.key();
            most = c.value();
        }
    *percent = int(100LL * most / std::max<qsizetype>(1, qsizetype(picture.width()) * picture.height()));
    return commonest;
}

// p: the proposals with their marks and the arrows; x: anything else, told in the trace with
// what of them it shows.
Sign matchesSign(const QImage& picture)
{
    const Shown shown = shownIn(picture);
    if (shown.rows >= kProposalPixels && shown.marks() && shown.arrows >= kArrowPixels)
        return QLatin1Char('p');
    // What it shows instead, told by its commonest colour: the page's empty background, black
    // (nothing drawn), the window's grey, another window's.
    int percent = 0;
    const QRgb commonest = commonestColour(picture, &percent);
    qInfo("a picture of the matches window without all it shows: rows %d, ticks %d, crosses %d, arrows %d; "
          "%d%% of it #%06x",
          shown.rows, shown.ticks, shown.crosses, shown.arrows, percent, unsigned(commonest & 0xffffff));
    return QLatin1Char('x');
}

Sign screenSign(const QImage& picture, Outcome outcome)
{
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

// The page's background in a picture of the matches window: where its browser stands (the title,
// the rows and the buttons' frame are of other colours).
QRect pageArea(const QImage& picture)
{
    int n = 0;
    return boundsOf(picture, qRgb(0xff, 0xf9, 0xbd), &n);
}

} // namespace

class tst_matchwait_desktop_e2e : public QObject {
    Q_OBJECT
private slots:
    void noEmptyMatchesWindowFromTheClickOn_data();
    void noEmptyMatchesWindowFromTheClickOn();
    void laidOutAgainWhenResized_data();
    void laidOutAgainWhenResized();
};

void tst_matchwait_desktop_e2e::noEmptyMatchesWindowFromTheClickOn_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("managerBusy");   // held from the page's release for kManagerBusyMs
    for (const QSize& screen : testsupport::PlainDesktop::testScreens()) {
        const QByteArray size = testsupport::PlainDesktop::screenName(screen);
        QTest::newRow(size + ", proposals") << screen << Outcome::Proposals << false;
        QTest::newRow(size + ", nothing found") << screen << Outcome::Nothing << false;
        QTest::newRow(size + ", failure") << screen << Outcome::Failure << false;
    }
    const QSize small = testsupport::PlainDesktop::testScreens().constFirst();
    QTest::newRow(testsupport::PlainDesktop::screenName(small) + ", proposals, window manager busy")
        << small << Outcome::Proposals << true;
}

void tst_matchwait_desktop_e2e::noEmptyMatchesWindowFromTheClickOn()
{
    QFETCH(QSize, screen);
    QFETCH(Outcome, outcome);
    QFETCH(bool, managerBusy);
    START_PLAIN_DESKTOP(desktop, screen);

    // Without the lines of match-lines.sql no line pairs with a bank row; a folder where the page
    // of the proposals is written makes the search fail.
    testsupport::CoordRun run(kBankRows, outcome == Outcome::Nothing
                                             ? QString()
                                             : testsupport::fixtureText(QStringLiteral("match-lines.sql")));
    if (outcome == Outcome::Failure)
        QVERIFY(QDir().mkpath(run.env.temp(QStringLiteral("dunmar-%1/matchPage.htm").arg(::getuid()))));
    run.display = desktop.display();
    testsupport::DesktopWindows windows(desktop.display());
    QVERIFY(windows.connected());
    // The passes wait until the test has seen the wait window; the page of the proposals until
    // the test has taken two pictures of the screen while the matches window waits for it. Once
    // the window is mapped and shows its page itself (no picture of it over the page), all rows
    // are shown and the page rejects its first proposal: its rows stay in sight, pink (with only
    // the open rows shown they shrink away within a quarter of a second, which a busy machine's
    // browser may not draw at all).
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
                << QStringLiteral("release matchpage")
                << QStringLiteral("waitfile ") + run.path(QStringLiteral("mapped.txt"))
                << QStringLiteral("gone pagePicture")
                << QStringLiteral("click chkShowAll")
                << QStringLiteral("js wb rejectClicked(1)");
    actions << QStringLiteral("waitfile ") + run.path(QStringLiteral("end-seen.txt"))
            << (outcome == Outcome::Proposals ? QStringLiteral("click cmdCancel")
                                              : QStringLiteral("key Return"))   // the message's OK
            << QStringLiteral("focus msfgMain")
            << QStringLiteral("text lblFileName ") + run.path(QStringLiteral("done.txt"));
    // The program's error output tells why its script stopped, if it does.
    run.testReadsErrors = true;
    run.start(actions);
    QString said;
    // Whether the program still runs and its script goes on; what it said meanwhile in said.
    const auto programGoesOn = [&run, &said] {
        run.process.waitForFinished(0);   // reads what it said, sees whether it ended
        said += QString::fromLocal8Bit(run.process.readErrors());
        return run.process.state() != QProcess::NotRunning && !said.contains(QLatin1String("script: cannot"));
    };
    QVERIFY2(run.waitFor([&] { return QFile::exists(run.path(QStringLiteral("clicked.txt"))) || !programGoesOn(); },
                         testsupport::testWaitLimit())
                 && programGoesOn(),
             qPrintable(QStringLiteral("the program did not click: ") + said));

    // Pictures from the click until the end of the search is in sight: the screen's every
    // kPictureEveryMs until the matches window is mapped, that window's one after the other from
    // then on. Each state comes within the tests' wait limit of the one before: the wait window,
    // (with proposals) the page held back, the matches window mapped, the decision in its page;
    // else the message that ends the search.
    const auto tell = [&run](const QString& name) { QFile(run.path(name)).open(QIODevice::WriteOnly); };
    QString awaited = QStringLiteral("the wait window");
    QDeadlineTimer limit(testsupport::testWaitLimit());
    const auto reached = [&](const QString& file, const QString& next) {
        if (QFile::exists(run.path(file)))
            return;
        tell(file);
        awaited = next;
        limit.setRemainingTime(testsupport::testWaitLimit());
    };
    const QString theEnd = outcome == Outcome::Proposals ? QStringLiteral("the decision in the matches window's page")
                                                         : QStringLiteral("the message that ends the search");
    QString seen, seenOfWindow;
    QImage fault, last;
    int whilePageHeld = 0;
    bool ended = false;
    std::uint32_t matches = 0;
    QElapsedTimer sinceScreen, managerHeld;
    while (!ended && !limit.hasExpired() && programGoesOn()) {
        if (managerHeld.isValid() && managerHeld.elapsed() >= kManagerBusyMs) {
            desktop.holdManager(false);
            managerHeld.invalidate();
        }
        // (A window unmapped is no longer managed; one mapped again is looked for again.)
        if (!matches || !windows.isViewable(matches))
            matches = windows.managedNormalWindow(kMatchesTitle);
        if (matches && windows.isViewable(matches)) {
            bool covered = false;
            const QImage picture = windows.pictureUncovered(matches, &covered);
            if (covered) {
                reached(QStringLiteral("mapped.txt"), theEnd);
                seenOfWindow += QLatin1Char('u');
                QThread::msleep(kLookEveryMs);
                continue;
            }
            if (picture.isNull())
                continue;   // unmapped meanwhile
            reached(QStringLiteral("mapped.txt"), theEnd);
            const Sign sign = matchesSign(picture);
            seenOfWindow += sign;
            if (fault.isNull() && sign != QLatin1Char('p'))
                fault = picture;
            last = picture;
            int rejected = 0;
            boundsOf(picture, kRejectedRow, &rejected);
            ended = outcome != Outcome::Proposals || rejected >= kProposalPixels;
            continue;
        }
        if (sinceScreen.isValid() && sinceScreen.elapsed() < kPictureEveryMs) {
            QThread::msleep(kLookEveryMs);
            continue;
        }
        sinceScreen.start();
        const bool pageHeld = QFile::exists(run.path(QStringLiteral("page-held.txt")));
        last = windows.screen();
        QVERIFY2(!last.isNull(), "no picture of the screen");
        const Sign sign = screenSign(last, outcome);
        seen += sign;
        if (fault.isNull() && sign == QLatin1Char('e'))
            fault = last;
        if (sign == QLatin1Char('w'))
            reached(QStringLiteral("wait-seen.txt"), outcome == Outcome::Proposals
                                                         ? QStringLiteral("the page of the proposals held back")
                                                         : theEnd);
        if (pageHeld && ++whilePageHeld == 2) {
            if (managerBusy) {
                desktop.holdManager(true);
                managerHeld.start();
            }
            reached(QStringLiteral("page-held-seen.txt"), QStringLiteral("the matches window mapped"));
        }
        ended = sign == QLatin1Char('m');
    }
    desktop.holdManager(false);
    tell(QStringLiteral("end-seen.txt"));
    // The window's pictures told in runs of one sign: "p×40x×3".
    QString told;
    for (qsizetype i = 0, j = 0; i < seenOfWindow.size(); i = j) {
        while (j < seenOfWindow.size() && seenOfWindow[j] == seenOfWindow[i])
            ++j;
        told += seenOfWindow[i] + QStringLiteral("×%1").arg(j - i);
    }
    qInfo("pictures of the screen: %s; of the matches window: %s", qPrintable(seen), qPrintable(told));
    // Kept for a look: the first picture that shows a fault, else the last.
    testsupport::PlainDesktop::keepPicture(fault.isNull() ? last : fault, QStringLiteral("matchwait-desktop"));
    QVERIFY2(ended, qPrintable(QStringLiteral("%1 %2 (the program said: %3)")
                                   .arg(run.process.state() == QProcess::NotRunning ? QStringLiteral("the program ended before")
                                        : limit.hasExpired() ? QStringLiteral("not within %1 ms:").arg(testsupport::testWaitLimit())
                                                             : QStringLiteral("its script stopped before"),
                                        awaited, said.trimmed())));

    QVERIFY2(run.finished(testsupport::testWaitLimit()), qPrintable(said));
    QVERIFY(QFile::exists(run.path(QStringLiteral("done.txt"))));
    // Nothing of the search, then the wait window from its first picture on until the end is in
    // sight; the matches window mapped only with its proposals, in every picture of it.
    const QString end = outcome == Outcome::Proposals ? QString() : QStringLiteral("m+");
    QVERIFY2(QRegularExpression(QStringLiteral("^n*w[wn]*%1$").arg(end)).match(seen).hasMatch(), qPrintable(seen));
    if (outcome == Outcome::Proposals)
        QVERIFY2(QRegularExpression(QStringLiteral("^[up]*p$")).match(seenOfWindow).hasMatch(), qPrintable(told));
    else
        QVERIFY2(seenOfWindow.isEmpty(), qPrintable(told));
}

void tst_matchwait_desktop_e2e::laidOutAgainWhenResized_data()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize& screen : testsupport::PlainDesktop::testScreens())
        QTest::newRow(testsupport::PlainDesktop::screenName(screen)) << screen;
}

void tst_matchwait_desktop_e2e::laidOutAgainWhenResized()
{
    QFETCH(QSize, screen);
    START_PLAIN_DESKTOP(desktop, screen);
    testsupport::CoordRun run(kBankRows, testsupport::fixtureText(QStringLiteral("match-lines.sql")));
    run.display = desktop.display();
    testsupport::DesktopWindows windows(desktop.display());
    QVERIFY(windows.connected());
    // At each size the test has seen, the program tells where its browser and buttons stand.
    const QStringList sizes{QStringLiteral("first"), QStringLiteral("maximised"), QStringLiteral("least")};
    QStringList actions{QStringLiteral("click cmdBankCoordination"), QStringLiteral("click cmdGo"),
                        QStringLiteral("window frmMatches"), QStringLiteral("gone pagePicture")};
    for (const QString& size : sizes)
        actions << QStringLiteral("waitfile ") + run.path(size + QStringLiteral("-seen.txt"))
                << QStringLiteral("geometry wb ") + run.path(size + QStringLiteral("-wb.txt"))
                << QStringLiteral("geometry chkShowAll ") + run.path(size + QStringLiteral("-chk.txt"))
                << QStringLiteral("geometry cmdOK ") + run.path(size + QStringLiteral("-ok.txt"))
                << QStringLiteral("text lblFileName ") + run.path(size + QStringLiteral("-told.txt"));
    actions << QStringLiteral("click cmdCancel") << QStringLiteral("focus msfgMain")
            << QStringLiteral("text lblFileName ") + run.path(QStringLiteral("done.txt"));
    run.testReadsErrors = true;
    run.start(actions);

    std::uint32_t matches = 0;
    QImage picture;
    // The window's picture once it is laid out for its size (within the tests' wait limit).
    const auto seenLaidOut = [&](const char* what, const std::function<bool(const QImage&)>& laidOut) {
        const bool seen = run.waitFor(
            [&] {
                if (!matches || !windows.isViewable(matches))
                    matches = windows.managedNormalWindow(kMatchesTitle);
                picture = matches ? windows.picture(matches) : QImage();
                return !picture.isNull() && laidOut(picture);
            },
            testsupport::testWaitLimit());
        testsupport::PlainDesktop::keepPicture(windows.screen(), QStringLiteral("matcheswindow-") + QLatin1String(what));
        return seen;
    };
    // The page's background reaches the browser's edges: 8 pixels from the window's sides, 47
    // from its foot (the gap, the buttons' frame of 40 and the margin below it).
    // At its first size and maximised the window shows the proposals whole, with their marks
    // and the arrows; at its least size the page scrolls (its scroll bar at the browser's edge)
    // and its long texts give way, but the marks stay in sight.
    const auto fills = [](const QImage& p) {
        const QRect page = pageArea(p);
        return page.left() <= 8 + 2 && page.right() >= p.width() - 8 - 3 && page.bottom() >= p.height() - 47 - 3;
    };
    const auto whole = [&fills](const QImage& p) { return matchesSign(p) == QLatin1Char('p') && fills(p); };
    QVERIFY2(seenLaidOut("first", whole), "the matches window with its proposals");
    const QSize first = picture.size();
    QFile(run.path(QStringLiteral("first-seen.txt"))).open(QIODevice::WriteOnly);
    QVERIFY(run.waitForFile(QStringLiteral("first-told.txt")));

    QVERIFY(windows.maximise(matches));
    QVERIFY2(seenLaidOut("maximised", [&](const QImage& p) {
                 return p.width() > first.width() && p.height() > first.height() + 100 && whole(p);
             }),
             qPrintable(QStringLiteral("maximised from %1x%2: %3x%4").arg(first.width()).arg(first.height())
                            .arg(picture.width()).arg(picture.height())));
    const QSize maximised = picture.size();
    QFile(run.path(QStringLiteral("maximised-seen.txt"))).open(QIODevice::WriteOnly);
    QVERIFY(run.waitForFile(QStringLiteral("maximised-told.txt")));

    // Unmaximised and made as small as it goes.
    QVERIFY(windows.maximise(matches, false));
    QVERIFY(windows.resize(matches, QSize(200, 150)));
    QVERIFY2(seenLaidOut("least", [&](const QImage& p) { return p.width() < first.width() && p.height() < first.height() && shownIn(p).marks(); }),
             qPrintable(QStringLiteral("made smaller from %1x%2: %3x%4").arg(first.width()).arg(first.height())
                            .arg(picture.width()).arg(picture.height())));
    const QSize least = picture.size();
    QFile(run.path(QStringLiteral("least-seen.txt"))).open(QIODevice::WriteOnly);
    QVERIFY(run.waitForFile(QStringLiteral("least-told.txt")));
    qInfo("the matches window at %dx%d, maximised %dx%d, at its least %dx%d", first.width(), first.height(),
          maximised.width(), maximised.height(), least.width(), least.height());

    // As the program laid it out at each size: the browser across the window above the buttons,
    // every button whole inside the window.
    const auto rects = [&run](const QString& name) { return testsupport::ProgramRun::rectLines(run.read(name)); };
    for (const QString& size : sizes) {
        const auto wb = rects(size + QStringLiteral("-wb.txt"));
        const QRect window = wb.value(QStringLiteral("window"));
        const QRect browser = wb.value(QStringLiteral("widget"));
        QCOMPARE(browser, QRect(8, 9, window.width() - 16, window.height() - 9 - 47));
        for (const QString& button : {QStringLiteral("chk"), QStringLiteral("ok")}) {
            const QRect r = rects(size + QLatin1Char('-') + button + QStringLiteral(".txt")).value(QStringLiteral("widget"));
            QVERIFY2(window.contains(r) && r.top() > browser.bottom(),
                     qPrintable(size + QLatin1Char(' ') + button + QLatin1Char(' ') + testsupport::ProgramRun::rectText(r)));
        }
    }
    QVERIFY2(run.finished(testsupport::testWaitLimit()), qPrintable(run.process.readErrors()));
    QVERIFY(QFile::exists(run.path(QStringLiteral("done.txt"))));
}

QTEST_MAIN(tst_matchwait_desktop_e2e)
#include "tst_matchwait_desktop_e2e.moc"
