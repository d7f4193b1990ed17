// The match proposals: the pass table case by case (one folder per case under matches/), and the
// fast matcher against the plain row-by-row scan on generated grids.
#include "coordination/BankList.h"
#include "coordination/BankText.h"
#include "coordination/MatchProposals.h"
#include "coordination/MatchScan.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QVector>

#include <cmath>

using namespace coordination;

namespace {

const QString kCasesDir = testsupport::sourcePath(QStringLiteral("tests/coordination/matches"));

// One case, read from a file or generated: the two grids, the search's settings, the decisions
// already made, and the proposals expected. Generated cases leave expected empty, since there the
// scan gives the answer.
struct MatchCase {
    MatchSnapshot snapshot;
    MatchSettings settings;
    QVector<MatchProposal> accepted;
    QVector<MatchProposal> rejected;
    QVector<MatchProposal> expected;
};

// Days are compared as Julian day numbers, so that a distance in days is a plain subtraction.
qint64 dayOf(const QString& iso)
{
    return QDate::fromString(iso.trimmed(), Qt::ISODate).toJulianDay();
}

// A field of a case line: the blank on each side of the separator is not part of it.
QString field(const QString& raw)
{
    // At most one blank goes from each side, so a case can hold references with blanks of their
    // own: "  x1234  " is read as " x1234 ". A full trim would lose those cases.
    QString f = raw;
    if (f.startsWith(QLatin1Char(' ')))
        f.remove(0, 1);
    if (f.endsWith(QLatin1Char(' ')))
        f.chop(1);
    return f;
}

// Reads key | grid row | date | reference | in | out | flags. The fields are taken by position
// without a check, so a line needs all seven, even when the last is blank.
MatchRow rowOf(const QStringList& f)
{
    MatchRow r;
    r.gridRow = f[1].trimmed().toInt();
    r.day = dayOf(f[2]);
    r.confirm = field(f[3]);
    // Rounded, not cut off: 19.99 * 100 is a little below 1999 in binary and would become 1998. A
    // blank amount reads as 0.
    r.inCents = std::llround(f[4].trimmed().toDouble() * 100);
    r.outCents = std::llround(f[5].trimmed().toDouble() * 100);
    const QString flags = f[6].trimmed();
    // The flags may stand together in any order: "vh" sets both, a blank field neither.
    r.coordinated = flags.contains(QLatin1Char('v'));
    r.hidden = flags.contains(QLatin1Char('h'));
    return r;
}

MatchCase readCase(const QString& path)
{
    MatchCase c;
    // The bank stays the first one unless a bankcode line names another. Its format is applied
    // after the whole file is read, so that line may stand before or after the bank rows.
    int bank = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(path));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // A comment needs its # in the first column.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        const QString key = f[0].trimmed();
        if (key == QLatin1String("settings")) {
            c.settings = {f[1].trimmed().toInt(), f[2].trimmed().toInt()};
        } else if (key == QLatin1String("target")) {
            c.snapshot.targetDay = dayOf(f[1]);
        } else if (key == QLatin1String("main")) {
            c.snapshot.main << rowOf(f);
        } else if (key == QLatin1String("bank")) {
            c.snapshot.bank << rowOf(f);
        } else if (key == QLatin1String("bankcode")) {
            bank = -1;
            for (int i = 0; i < kBankCount; ++i)
                if (bankCode(i) == f[1].trimmed())
                    bank = i;
            if (bank < 0)
                qFatal("unknown bank in %s: %s", qPrintable(path), qPrintable(line));
        } else {
            // Whatever is not a key handled above must carry a proposal, which is parsed before
            // the key is checked. A misspelt key is therefore reported as unknown only if its
            // proposal is good.
            const auto p = MatchProposal::fromText(f[1].trimmed());
            if (!p)
                qFatal("bad proposal in %s: %s", qPrintable(path), qPrintable(line));
            if (key == QLatin1String("accepted"))
                c.accepted << *p;
            else if (key == QLatin1String("rejected"))
                c.rejected << *p;
            else if (key == QLatin1String("expect"))
                c.expected << *p;
            else
                qFatal("unknown line in %s: %s", qPrintable(path), qPrintable(line));
        }
    }
    // The bank grid shows (and the search reads) the references as that bank's rows are shown.
    for (MatchRow& r : c.snapshot.bank)
        r.confirm = formatText(bank, r.confirm);
    return c;
}

// Puts earlier decisions into the form proposeMatches takes. An accepted pair takes both its rows
// out of the search, a rejected one only bars that pair: after rejecting main row 10 with bank row
// 3, row 10 may still go with bank row 4. The quality plays no part.
MatchExclusions exclusionsOf(const QVector<MatchProposal>& accepted,
                             const QVector<MatchProposal>& rejected)
{
    MatchExclusions e;
    for (const MatchProposal& p : accepted) {
        e.mainRows.insert(p.mainRow);
        e.bankRows.insert(p.bankRow);
    }
    for (const MatchProposal& p : rejected)
        e.rejected.insert({p.mainRow, p.bankRow});
    return e;
}

// Compared as texts, two lists must agree in quality, both rows and order, and a failure can print
// them.
QStringList textsOf(const QVector<MatchProposal>& proposals)
{
    QStringList out;
    for (const MatchProposal& p : proposals)
        out << p.text();
    return out;
}

// Grids of a busy account: few distinct amounts, dates and references so that ties, duplicates
// and every pass occur; blank references; "v" and hidden rows; a few lines out of date order.
MatchCase generated(quint32 seed)
{
    // The seed alone decides the case, so a failing seed can be run again. Adding, dropping or
    // moving a draw changes what every seed gives from there on.
    QRandomGenerator rnd(seed);
    MatchCase c;
    c.settings = {int(rnd.bounded(3, 9)), int(rnd.bounded(0, 41))};
    const qint64 start = QDate(2024, 1, 1).toJulianDay();
    // 0 to 119 main rows and 0 to 59 bank rows, the upper bound being excluded: empty grids occur
    // too.
    const int nMain = int(rnd.bounded(0, 120));
    const int nBank = int(rnd.bounded(0, 60));
    const QStringList refs{QString(), QStringLiteral("   "), QStringLiteral("1234"),
                           QStringLiteral("991234"), QStringLiteral("5678"),
                           QStringLiteral("A5678"), QStringLiteral("12345678"),
                           QStringLiteral("x1234 "), QStringLiteral("77")};
    // One of 0, 2500, 5000 or 7500 cents; a row may thus have no amount on either side.
    auto amount = [&rnd] { return qint64(rnd.bounded(0, 4)) * 2500; };
    auto fill = [&](MatchRow& r, int gridRow, qint64 day) {
        r.gridRow = gridRow;
        r.day = day;
        r.confirm = refs[int(rnd.bounded(refs.size()))];
        if (rnd.bounded(2))
            r.inCents = amount();
        else
            r.outCents = amount();
        r.coordinated = rnd.bounded(10) == 0;
    };
    qint64 day = start;
    // Grid rows start at 1 to 4, never at the list's index 0, so mixing up index and grid row
    // shows as a difference.
    const int firstMainRow = int(rnd.bounded(1, 5));
    for (int i = 0; i < nMain; ++i) {
        day += rnd.bounded(0, 3);
        MatchRow r;
        // About one row in forty is moved by -30 to +29 days. The running day itself is left
        // alone, so the next row goes on in order.
        fill(r, firstMainRow + i, rnd.bounded(40) == 0 ? day + rnd.bounded(-30, 30) : day);
        r.hidden = rnd.bounded(12) == 0;
        c.snapshot.main << r;
    }
    day = start;
    const int firstBankRow = int(rnd.bounded(1, 5));
    for (int j = 0; j < nBank; ++j) {
        day += rnd.bounded(0, 5);
        MatchRow r;
        fill(r, firstBankRow + j, day);
        c.snapshot.bank << r;
    }
    // Up to 199 days after the start, while the rows may reach some 240 days: the target can fall
    // amid the rows or after them all.
    c.snapshot.targetDay = start + rnd.bounded(0, 200);
    // Decisions of an earlier run: pairs of random rows, some accepted, some rejected.
    if (nMain > 0 && nBank > 0) {
        // Only with rows in both grids, as there is no row to pick from an empty one. The same row
        // may be drawn for several decisions.
        const int nDecided = int(rnd.bounded(0, 8));
        for (int k = 0; k < nDecided; ++k) {
            const MatchProposal p{int(rnd.bounded(5)),
                                  c.snapshot.main[int(rnd.bounded(nMain))].gridRow,
                                  c.snapshot.bank[int(rnd.bounded(nBank))].gridRow};
            (rnd.bounded(3) == 0 ? c.accepted : c.rejected) << p;
        }
    }
    return c;
}

} // namespace

// Checks the matcher in two ways: against proposals written down by hand in the case files, and
// against the slow scan on generated cases where nobody wrote the answer. The remaining tests hold
// the wording of the log and the text form of a proposal, on which the case files and the
// comparisons rest.
class tst_matchproposals : public QObject {
    Q_OBJECT
private slots:
    void passTable_data();
    void passTable();
    void fastMatcherGivesTheScansProposals();
    void logTracesTheWalk();
    void proposalText_data();
    void proposalText();
};

void tst_matchproposals::passTable_data()
{
    QTest::addColumn<QString>("path");
    const QStringList cases = QDir(kCasesDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Without this a missing or empty folder would leave the test with no rows to check.
    QVERIFY(!cases.isEmpty());
    for (const QString& name : cases)
        QTest::newRow(qPrintable(name)) << QDir(kCasesDir).filePath(name + QStringLiteral("/case.txt"));
}

void tst_matchproposals::passTable()
{
    QFETCH(QString, path);
    const MatchCase c = readCase(path);
    // Both matchers get the same decisions in different forms: this one as sets of excluded rows
    // and pairs, the scan as the accepted proposals and the texts of the rejected.
    QCOMPARE(textsOf(proposeMatches(c.snapshot, c.settings, exclusionsOf(c.accepted, c.rejected))),
             textsOf(c.expected));
    // The scan that the matcher stands for agrees on every case.
    QStringList rejected = textsOf(c.rejected);
    QCOMPARE(textsOf(scanMatchProposals(c.snapshot, c.settings, c.accepted, rejected)),
             textsOf(c.expected));
}

void tst_matchproposals::fastMatcherGivesTheScansProposals()
{
    int proposals = 0;
    QSet<int> qualities;
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        const MatchCase c = generated(seed);
        const QStringList fast =
            textsOf(proposeMatches(c.snapshot, c.settings, exclusionsOf(c.accepted, c.rejected)));
        const QStringList plain =
            textsOf(scanMatchProposals(c.snapshot, c.settings, c.accepted, textsOf(c.rejected)));
        // Stops at the first seed that differs; generated() with that number rebuilds the case.
        if (fast != plain)
            QFAIL(qPrintable(QStringLiteral("seed %1: fast %2, scan %3")
                                 .arg(seed)
                                 .arg(fast.join(QLatin1Char(',')), plain.join(QLatin1Char(',')))));
        proposals += int(fast.size());
        // The quality is the first number of the text and a single digit, 0 to 4.
        for (const QString& t : fast)
            qualities.insert(t.left(1).toInt());
    }
    // The generated grids reach every pass.
    QCOMPARE(qualities.size(), 5);
    // More than one proposal per seed on average, so that agreement does not come from empty
    // lists.
    QVERIFY(proposals > 3000);
}

void tst_matchproposals::logTracesTheWalk()
{
    const MatchCase c = readCase(kCasesDir + QStringLiteral("/tie-first-row-wins/case.txt"));
    QStringList log;
    // Runs without exclusions, and the result is dropped: only the lines handed to the callback
    // matter here.
    proposeMatches(c.snapshot, c.settings, {}, [&log](const QString& l) { log << l; });
    QCOMPARE(log.first(), QStringLiteral("=== 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 "
                                         "1 1 1 1 1 1 1 1 ==="));
    QVERIFY(log.contains(QStringLiteral("want to add pair 5,1")));
    QVERIFY(log.contains(QStringLiteral("main row is taken")));
    QVERIFY(log.contains(QStringLiteral("bankConfirm: -->1234<--")));
    // The first and last lines are held to their places; those between need only occur, in
    // whatever order.
    QCOMPARE(log.last(), QStringLiteral("end of 5th bank loop"));
}

void tst_matchproposals::proposalText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("proposal") << QStringLiteral("2 17 5") << true;
    QTest::newRow("quality out of range") << QStringLiteral("5 17 5") << false;
    // Grid rows count from 1 here, so row 0 is refused, whereas quality 0 is valid.
    QTest::newRow("row zero") << QStringLiteral("0 0 5") << false;
    QTest::newRow("not a number") << QStringLiteral("0 1x 5") << false;
    QTest::newRow("two numbers") << QStringLiteral("0 17") << false;
}

void tst_matchproposals::proposalText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto p = MatchProposal::fromText(text);
    QCOMPARE(p.has_value(), valid);
    // A valid text must come back unchanged, since proposals are stored and compared in this form.
    if (p)
        QCOMPARE(p->text(), text);
}

QTEST_MAIN(tst_matchproposals)
#include "support/BuildPaths.h"
#include "tst_matchproposals.moc"
