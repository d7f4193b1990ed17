// Where the real program's windows open and how they write dates, on a 1024x768 and a 1280x1024
// screen and under a month-first locale: the about window, find, the monthly report, the bank
// consolidation and the comparison each open over the main window and wholly inside the screen's
// free area; their dates read day/month/year.
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QtTest>

#include <unistd.h>

class tst_windowplaces_e2e : public QObject {
    Q_OBJECT
private slots:
    void windowsOverTheMainWindow_data();
    void windowsOverTheMainWindow();
};

namespace {

// The rectangles of a "place" file by their line's first word.
QMap<QString, QRect> places(const QString& text)
{
    QMap<QString, QRect> out;
    for (const QStringList& f : testsupport::ProgramRun::dumpLines(text))
        if (f.size() == 5)
            out.insert(f[0], QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()));
    return out;
}

} // namespace

void tst_windowplaces_e2e::windowsOverTheMainWindow_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

void tst_windowplaces_e2e::windowsOverTheMainWindow()
{
    QFETCH(QSize, screen);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"));
    {
        QFile ini(run.env.prog + QStringLiteral("/merge.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[files]\nfile1=%1\n").arg(cfx).toUtf8());
    }
    const QString bankPage = QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
    const QStringList windows{QStringLiteral("frmAbout"), QStringLiteral("frmFind"),
                              QStringLiteral("frmMonthReportMain"), QStringLiteral("frmBankReportMain"),
                              QStringLiteral("frmCompare")};
    const auto place = [&](const QString& name) { return QStringLiteral("place %1 %2").arg(name, run.path(name + ".txt")); };
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - report2010"),
                       QStringLiteral("menu mnuAbout"), QStringLiteral("window אודות"), place(QStringLiteral("frmAbout")),
                       QStringLiteral("click cmdClose"),
                       QStringLiteral("click cmdFind"), place(QStringLiteral("frmFind")),
                       QStringLiteral("menu mnuOpenMonthKindReport"), place(QStringLiteral("frmMonthReportMain")),
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("page wbReport0 ") + run.path(QStringLiteral("month.html")),
                       QStringLiteral("click cmdClose"),
                       QStringLiteral("menu mnuOpenBankReport"), place(QStringLiteral("frmBankReportMain")),
                       QStringLiteral("waitfile ") + bankPage,
                       QStringLiteral("text txtFrom ") + run.path(QStringLiteral("bankFrom.txt")),
                       QStringLiteral("menu mnuCompare"), place(QStringLiteral("frmCompare")),
                       QStringLiteral("text txtFrom_0 ") + run.path(QStringLiteral("compareFrom.txt")),
                       QStringLiteral("text txtTo_0 ") + run.path(QStringLiteral("compareTo.txt")),
                       QStringLiteral("click cmdClose")},
                      {{QStringLiteral("QT_QPA_PLATFORM"), run.offscreenOf(screen)},
                       {QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8")},
                       {QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")}}));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(run.path(QStringLiteral("compareTo.txt"))) || run.process.state() != QProcess::Running;
    }, 180000) && QFile::exists(run.path(QStringLiteral("compareTo.txt"))),
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readAllStandardError())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    for (const QString& name : windows) {
        const auto p = places(run.read(name + QStringLiteral(".txt")));
        const QRect window = p.value(QStringLiteral("window"));
        const QRect main = p.value(QStringLiteral("main"));
        const QRect free = p.value(QStringLiteral("screen"));
        const QString where = QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7, main %8,%9 %10x%11")
                                  .arg(name).arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())
                                  .arg(free.width()).arg(free.height())
                                  .arg(main.x()).arg(main.y()).arg(main.width()).arg(main.height());
        QCOMPARE(free.size(), screen);
        QVERIFY2(free.contains(window), qPrintable(where));
        QVERIFY2(main.contains(window.center()), qPrintable(where));
        // centred on the main window where the screen leaves room for that
        if (window.width() <= main.width() && window.height() <= main.height())
            QVERIFY2((window.center() - main.center()).manhattanLength() <= 2, qPrintable(where));
    }

    // Day/month/year under a month-first locale: the fields, the report's title range, the
    // consolidation's date column.
    const QRegularExpression dmy(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d\\d\\d$"));
    for (const QString& field : {QStringLiteral("bankFrom.txt"), QStringLiteral("compareFrom.txt"),
                                 QStringLiteral("compareTo.txt")})
        QVERIFY2(dmy.match(run.read(field).trimmed()).hasMatch(), qPrintable(field + ": " + run.read(field)));
    QVERIFY2(run.read(QStringLiteral("month.html"))
                 .contains(QRegularExpression(QStringLiteral("ל: \u2066\\d\\d/\\d\\d/\\d{4}-\\d\\d/\\d\\d/\\d{4}\u2069"))),
             "the report's title lacks its day/month/year range");
    QFile page(bankPage);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString bank = QString::fromUtf8(page.readAll());
    QVERIFY2(bank.contains(QRegularExpression(QStringLiteral("<td class=datetd>\\d\\d/\\d\\d/\\d{4}</td>"))),
             "the consolidation's date column is not day/month/year");
}

QTEST_GUILESS_MAIN(tst_windowplaces_e2e)
#include "tst_windowplaces_e2e.moc"
