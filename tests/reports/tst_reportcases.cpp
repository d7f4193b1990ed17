// Period reports built from small files: each folder under cases/ holds the file's SQL
// (file.sql, or file.fixture naming a file of tests/fixtures), the requested period
// (period.txt: "d|w|m from to", and "merged" on a second line for a merged file) and the
// numbers the pages show (expected.txt). A new case is a new folder.
// DUNMAR_WRITE_EXPECTED=1 writes the numbers found into expected.actual.txt beside each case.
#include "model/Formats.h"
#include "model/MainRowCells.h"
#include "platform/Connection.h"
#include "platform/MessageBox.h"
#include "reports/PeriodReportBuild.h"
#include "reports/ReportPeriod.h"
#include "reports/ReportPages.h"
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/PageCells.h"
#include "support/ScriptedResponder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QLocale>
#include <QTest>
#include <QVector>

#include <unistd.h>

using namespace reports;

namespace {

const QString kCases = testsupport::sourcePath(QStringLiteral("tests/reports/cases"));

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The page's rows as text: a hidden row starts with "~"; the name, then each column's text.
QString rowsText(const QVector<PageRow>& rows)
{
    QString text;
    for (const PageRow& row : rows) {
        QStringList cells{testsupport::pageCellText(row.nameCell)};
        for (const QString& c : row.cells)
            cells << testsupport::pageCellText(c);
        text += (row.hidden ? QStringLiteral("~") : QString()) + cells.join(QStringLiteral(" | ")) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

class tst_reportcases : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void cases_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("locale");
        const auto names = QDir(kCases).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(!names.isEmpty());
        // The pages write their dates day/month/year whatever the system's locale.
        for (const QString& locale : {QStringLiteral("he_IL"), QStringLiteral("en_US")})
            for (const QString& name : names)
                QTest::newRow(qPrintable(name + QLatin1Char(' ') + locale)) << kCases + QLatin1Char('/') + name << locale;
    }
    void cases()
    {
        QFETCH(QString, dir);
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); });
        testsupport::TestEnv env;
        testsupport::ScriptedResponder responder;
        const QString fixture = readText(dir + QStringLiteral("/file.fixture")).trimmed();
        const QString file = testsupport::buildCfxFromSql(
            env.data, fixture.isEmpty() ? readText(dir + QStringLiteral("/file.sql")) : testsupport::fixtureText(fixture));
        const QStringList period = readText(dir + QStringLiteral("/period.txt")).split(QLatin1Char('\n'));
        const QStringList words = period.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(words.size(), 3);
        PeriodReportRequest request;
        QVERIFY(periodKindFromCode(words[0], &request.kind));
        request.from = QDate::fromString(words[1], Qt::ISODate);
        request.to = QDate::fromString(words[2], Qt::ISODate);
        request.merged = period.value(1).trimmed() == QLatin1String("merged");
        request.silent = true;
        request.filePath = file;

        platform::Connection cn;
        cn.open(file);
        const auto report = createReports(cn, request);
        QVERIFY(report);

        QString actual = QStringLiteral("kinds\n") + periodHeaders(report->range, false).join(QStringLiteral(" | "))
                         + QLatin1Char('\n') + rowsText(kindPageRows(report->data, report->kinds));
        if (report->types)
            actual += QStringLiteral("types\n") + periodHeaders(report->range, true).join(QStringLiteral(" | "))
                      + QLatin1Char('\n')
                      + rowsText(typePageRows(report->data, *report->types, mainTypeListPositions(report->data.types)));
        // The isolate marks around dates show nothing: the texts are compared without them.
        actual.remove(QChar(0x2066)).remove(QChar(0x2069));
        if (qEnvironmentVariableIntValue("DUNMAR_WRITE_EXPECTED")) {
            QFile out(dir + QStringLiteral("/expected.actual.txt"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(actual.toUtf8());
        }
        QCOMPARE(actual, readText(dir + QStringLiteral("/expected.txt")));

        // Dates inside the right-to-left page keep their order: the title's range, the opening
        // balance's date and the period headers are each one left-to-right isolate, written in
        // the page as a <bdi dir=ltr> element.
        const QString range = pageText(model::dateRangeText(model::shortDateText(report->range.from),
                                                               model::shortDateText(report->range.to)));
        QVERIFY2(range.startsWith(QStringLiteral("<bdi dir=ltr")), qPrintable(range));
        QVERIFY2(kindReportHtml(report->data, report->kinds, {QStringLiteral("f"), QStringLiteral("x")}, 137)
                     .contains(QStringLiteral(" לפי סיווגים ל: ") + range),
                 qPrintable(range));
        QVERIFY(kindPageRows(report->data, report->kinds)
                    .first()
                    .cells.first()
                    .contains(QStringLiteral("<bdi dir=ltr style=\"white-space: nowrap\">")
                              + model::shortDateText(report->range.from.addDays(-1)) + QStringLiteral("</bdi>")));
        for (const QString& header : periodHeaders(report->range, true))
            QVERIFY2(header.count(QChar(0x2066)) == (report->range.kind == PeriodKind::Month ? 0 : 1), qPrintable(header));

        // Each column's balance, the one before the first column and the last, is the sum of every
        // line of the file up to the column's last day, each line in its own whole agorot,
        // whatever rows start hidden (in a merged file each converted by its file's factor). The
        // type page shows the same balances, lines without a type included.
        const QVector<model::AgorotSum>& balances = report->kinds.totals.balances;
        QCOMPARE(balances.size(), report->range.nPeriods + 1);
        for (QDate day = report->range.from; day <= report->range.to; day = day.addDays(1)) {
            const int p = periodIndex(report->range, day);
            if (day == report->range.to || periodIndex(report->range, day.addDays(1)) != p)
                QCOMPARE(balances[p + 1], model::AgorotSum(testsupport::linesAgorotUpTo(file, day, request.merged)));
            if (day == report->range.from)
                QCOMPARE(balances[0], model::AgorotSum(testsupport::linesAgorotUpTo(file, day.addDays(-1), request.merged)));
        }
        if (report->types)
            QCOMPARE(report->types->totals.balances, report->kinds.totals.balances);
    }

    // A file without lines: a message and no pages. A moved range: one warning per moved side,
    // unless the build is silent.
    void refusalsAndWarnings()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedResponder responder;
        const QString head = QStringLiteral(
            "INSERT INTO Defaults (Password, Credit, isAuto) VALUES (NULL, 0, 1);"
            "INSERT INTO category (id, category) VALUES ('+0', 'a'), ('-0', 'b');");
        platform::Connection empty;
        empty.open(testsupport::buildCfxFromSql(env.data, head, QStringLiteral("empty.cfx")));
        PeriodReportRequest request;
        request.from = QDate(2022, 1, 1);
        request.to = QDate(2022, 12, 31);
        QVERIFY(!createReports(empty, request));
        QCOMPARE(responder.shown().size(), 1);
        QVERIFY(!QFile::exists(env.temp(QStringLiteral("dunmar-%1/kindReport.htm").arg(::getuid()))));

        responder.clear();
        platform::Connection cn;
        cn.open(testsupport::buildCfxFromSql(
            env.data,
            head + QStringLiteral("INSERT INTO dunmar (kind, date, \"in\", out, zee) VALUES "
                                  "('+0', '2022-03-03', 5, 0, ' '), ('-0', '2022-05-05', 0, 1, ' ');"),
            QStringLiteral("lines.cfx")));
        request.kind = PeriodKind::Month;
        request.from = QDate(2022, 2, 15);
        request.to = QDate(2022, 6, 30);
        const auto report = createReports(cn, request);
        QVERIFY(report);
        QCOMPARE(responder.shown().size(), 2);
        QCOMPARE(responder.shown().first().title, QStringLiteral("אזהרה"));
        QVERIFY(responder.texts().first().startsWith(QStringLiteral("תאריך ההתחלה יוזז קדימה")));
        QVERIFY(report->kindReportPath.startsWith(env.tmp));
        QCOMPARE(QFileInfo(QFileInfo(report->kindReportPath).path()).permissions() & 0x0077, QFileDevice::Permissions());

        responder.clear();
        request.silent = true;
        QVERIFY(createReports(cn, request));
        QVERIFY(responder.shown().isEmpty());
    }
};

QTEST_MAIN(tst_reportcases)
#include "tst_reportcases.moc"
