// Comparisons built from small files: each folder under cases/ holds the first slot's file
// (slot0.sql), the second's (slot1.sql; without it both compared hold the first file), the periods
// (periods.txt: "from to" per slot, ISO dates; an empty file keeps the default periods) and what
// the pages show (expected.txt: the warnings, then each page's rows: a hidden row starts with "~",
// the name, then the four columns, the difference and percent cells with their class).
// DUNMAR_WRITE_EXPECTED=1 writes what was found into expected.actual.txt beside each case.
#include "compare/ComparePages.h"
#include "platform/Connection.h"
#include "compare/CompareSlot.h"
#include "compare/CompareSums.h"
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/PageCells.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QVector>

using namespace compare;

namespace {

const QString kCases = testsupport::sourcePath(QStringLiteral("tests/compare/cases"));

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString cellText(const QString& html, bool withClass)
{
    static const QRegularExpression cls(QStringLiteral("<td class=(\\w+)"));
    QString t = testsupport::pageCellText(html);
    if (withClass)
        t += QStringLiteral(" {") + cls.match(html).captured(1) + QLatin1Char('}');
    return t;
}

QString rowsText(const QVector<reports::PageRow>& rows)
{
    QString text;
    for (const reports::PageRow& row : rows) {
        QStringList cells{cellText(row.nameCell, false)};
        for (int c = 0; c < row.cells.size(); ++c)
            cells << cellText(row.cells[c], c >= kSlots);
        text += (row.hidden ? QStringLiteral("~") : QString()) + cells.join(QStringLiteral(" | ")) + QLatin1Char('\n');
    }
    return text;
}

// The SQL of a slot's file in a case folder: slotN.sql, or the fixture that slotN.fixture names.
QString slotSql(const QString& dir, int slot)
{
    const QString fixture = readText(dir + QStringLiteral("/slot%1.fixture").arg(slot)).trimmed();
    return fixture.isEmpty() ? readText(dir + QStringLiteral("/slot%1.sql").arg(slot)) : testsupport::fixtureText(fixture);
}

} // namespace

class tst_comparecases : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void cases_data()
    {
        QTest::addColumn<QString>("dir");
        const auto names = QDir(kCases).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << kCases + QLatin1Char('/') + name;
    }
    void cases()
    {
        QFETCH(QString, dir);
        testsupport::TestEnv env;
        const QString file0 = testsupport::buildCfxFromSql(env.data, slotSql(dir, 0), QStringLiteral("first.cfx"));
        const QString sql1 = slotSql(dir, 1);
        const QString file1 = sql1.isEmpty() ? file0
                                             : testsupport::buildCfxFromSql(env.data, sql1, QStringLiteral("second.cfx"));
        const QStringList periods = readText(dir + QStringLiteral("/periods.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        std::array<CompareSlot, kSlots> compared;
        std::array<SlotLines, kSlots> lines;
        QStringList warnings;
        PageSlots page;
        for (int i = 0; i < kSlots; ++i) {
            QString error;
            auto slot = openSlot(i == 0 ? file0 : file1, &error);
            QVERIFY2(slot, qPrintable(error));
            compared[i] = std::move(*slot);
            const QStringList dates = periods.value(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (dates.size() == 2) {
                compared[i].from = QDate::fromString(dates[0], Qt::ISODate);
                compared[i].to = QDate::fromString(dates[1], Qt::ISODate);
            }
            warnings << fitSlotPeriod(compared[i], i);
            readOpening(compared[i]);
            lines[i] = {slotRange(compared[i]), readSlotLines(compared[i]), compared[i].data.factors};
            page.fileNames[i] = QStringLiteral("f%1").arg(i);
            page.fromTexts[i] = compared[i].from.toString(Qt::ISODate);
            page.toTexts[i] = compared[i].to.toString(Qt::ISODate);
            page.openings[i] = compared[i].opening;
            page.credits[i] = compared[i].data.credit;
        }
        const bool sameFile = file0 == file1;
        const KindChoice kinds = chooseKinds(compared[0].data.kinds, compared[1].data.kinds, sameFile);
        if (!kinds.warning.isEmpty())
            warnings << kinds.warning;
        const auto types = chooseTypes(compared[0].data.types, compared[1].data.types, sameFile);
        if (!types)
            warnings << kTypesDiffer;
        QStringList unknown;
        const reports::KindReport kindReport = compareKinds(kinds.kinds, lines, &unknown);
        if (!unknown.isEmpty())
            warnings << QStringLiteral("unknown kinds: ") + unknown.join(QStringLiteral(", "));

        const QVector<reports::PageRow> kindRows = kindCompareRows(kinds.kinds, kindReport, page);
        QString actual = QStringLiteral("periods: %1 %2, %3 %4\n")
                             .arg(page.fromTexts[0], page.toTexts[0], page.fromTexts[1], page.toTexts[1])
                         + warnings.join(QLatin1Char('\n')) + QStringLiteral("\nkinds\n") + rowsText(kindRows);
        if (types) {
            const reports::TypeReport typeReport = compareTypes(*types, lines, kindReport.balanceMovements);
            QVector<int> codes;
            for (int t = 0; t < types->types.size(); ++t)
                codes << t;
            actual += QStringLiteral("types\n") + rowsText(typeCompareRows(*types, typeReport, page, codes));
            // The type page's balances are the kind page's: lines without a type move them too.
            QCOMPARE(typeReport.totals.movements, kindReport.totals.movements);
        }
        if (qEnvironmentVariableIntValue("DUNMAR_WRITE_EXPECTED")) {
            QFile out(dir + QStringLiteral("/expected.actual.txt"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(actual.toUtf8());
        }
        QCOMPARE(actual, readText(dir + QStringLiteral("/expected.txt")));

        // Each slot's opening and accumulated balance are the sums of its file's lines before the
        // slot's first day and up to its last, each line in its own whole agorot.
        for (int i = 0; i < kSlots; ++i) {
            const qint64 all = testsupport::linesAgorotUpTo(i == 0 ? file0 : file1, compared[i].to,
                                                            compared[i].data.factors.merged);
            QCOMPARE(page.openings[i],
                     model::AgorotSum(testsupport::linesAgorotUpTo(i == 0 ? file0 : file1, compared[i].from.addDays(-1),
                                                                      compared[i].data.factors.merged)));
            QCOMPARE(page.openings[i] + kindReport.totals.movements[i], model::AgorotSum(all));
            QCOMPARE(cellText(kindRows.last().cells[i], false), amountText(all, true));
        }

        // The slot files stay as they were: the compared read them only.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 compared[0].cn->execute(QStringLiteral("DELETE FROM dunmar")));
    }

    // A file without lines cannot be compared; a file whose lines share one date compares that
    // date alone.
    void slotRefusalsAndOneDay()
    {
        testsupport::TestEnv env;
        const QString head = QStringLiteral(
            "INSERT INTO Defaults (Password, Credit, isAuto) VALUES (NULL, 0, 1);"
            "INSERT INTO category (id, category) VALUES ('+0', 'a'), ('-0', 'b');");
        QString error;
        QVERIFY(!openSlot(testsupport::buildCfxFromSql(env.data, head, QStringLiteral("empty.cfx")), &error));
        QVERIFY(!error.isEmpty());
        const auto slot = openSlot(
            testsupport::buildCfxFromSql(env.data,
                                         head + QStringLiteral("INSERT INTO dunmar (kind, date, \"in\", out, zee) VALUES "
                                                               "('+0', '2022-03-03', 5, 0, ' '), ('-0', '2022-03-03', 0, 1, ' ');"),
                                         QStringLiteral("one.cfx")),
            &error);
        QVERIFY(slot);
        QCOMPARE(slot->from, QDate(2022, 3, 3));
        QCOMPARE(slot->to, QDate(2022, 3, 3));
    }

    // A slot's file in WAL mode, or one that another program holds a write transaction on, is
    // read with its committed lines and keeps its bytes; a file whose password was not given
    // is not read at all.
    void slotSourceOthersWrite_data()
    {
        QTest::addColumn<testsupport::SourceState>("state");
        QTest::newRow("in WAL mode") << testsupport::SourceState::Wal;
        QTest::newRow("another program writing") << testsupport::SourceState::HeldWriting;
        QTest::newRow("in WAL mode, another program writing") << testsupport::SourceState::WalHeldWriting;
    }
    void slotSourceOthersWrite()
    {
        QFETCH(testsupport::SourceState, state);
        testsupport::TestEnv env;
        const QString path = testsupport::buildCfxFromSql(
            env.data,
            QStringLiteral("INSERT INTO Defaults (Password, Credit, isAuto) VALUES ('pw', 0, 1);"
                           "INSERT INTO category (id, category) VALUES ('+1', 'a');"
                           "INSERT INTO dunmar (kind, date, \"in\", out, zee) VALUES "
                           "('+1', '2024-03-01', 5, 0, ' '), ('+1', '2024-03-03', 7, 0, ' ');"),
            QStringLiteral("busy.cfx"));
        const auto writer = testsupport::putInState(path, state);
        const QByteArray before = testsupport::fileBytes(path);
        QString error;
        QStringList asked;
        QVERIFY(!openSlot(path, &error, [&](platform::Connection& cn) {
            asked << cn.scalar(QStringLiteral("SELECT Password FROM Defaults")).toString();
            return false;
        }));
        QCOMPARE(asked, QStringList{QStringLiteral("pw")});
        QVERIFY(error.isEmpty());
        auto slot = openSlot(path, &error, [](platform::Connection&) { return true; });
        QVERIFY2(slot, qPrintable(error));
        QCOMPARE(slot->maxDate, QDate(2024, 3, 3));   // the held line of 5 March is not seen
        slot->from = QDate(2024, 3, 2);
        readOpening(*slot);
        QCOMPARE(slot->opening, qint64(500));
        QCOMPARE(testsupport::fileBytes(path), before);
    }

    // A period outside the file's dates is moved into them, with a warning naming the slot.
    void periodFitting_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("fitFrom");
        QTest::addColumn<QDate>("fitTo");
        QTest::addColumn<int>("nWarnings");
        QTest::newRow("inside") << QDate(2022, 2, 1) << QDate(2022, 3, 1) << QDate(2022, 2, 1) << QDate(2022, 3, 1) << 0;
        QTest::newRow("start before") << QDate(2021, 1, 1) << QDate(2022, 3, 1) << QDate(2022, 1, 1) << QDate(2022, 3, 1) << 1;
        QTest::newRow("both after") << QDate(2023, 1, 1) << QDate(2023, 2, 1) << QDate(2022, 6, 30) << QDate(2022, 6, 30) << 1;
        QTest::newRow("both before") << QDate(2020, 1, 1) << QDate(2020, 2, 1) << QDate(2022, 1, 1) << QDate(2022, 1, 1) << 1;
        QTest::newRow("around") << QDate(2020, 1, 1) << QDate(2024, 2, 1) << QDate(2022, 1, 1) << QDate(2022, 6, 30) << 2;
    }
    void periodFitting()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, fitFrom);
        QFETCH(QDate, fitTo);
        QFETCH(int, nWarnings);
        CompareSlot slot;
        slot.minDate = QDate(2022, 1, 1);
        slot.maxDate = QDate(2022, 6, 30);
        slot.from = from;
        slot.to = to;
        const QStringList warnings = fitSlotPeriod(slot, 1);
        QCOMPARE(slot.from, fitFrom);
        QCOMPARE(slot.to, fitTo);
        QCOMPARE(warnings.size(), nWarnings);
        for (const QString& w : warnings)
            QVERIFY2(w.contains(QStringLiteral("השני")), qPrintable(w));
    }
};

QTEST_MAIN(tst_comparecases)
#include "tst_comparecases.moc"
