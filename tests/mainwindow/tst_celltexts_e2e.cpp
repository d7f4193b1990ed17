// Texts on the main window as the real program lays it out on a 1024x768 and a 1280x1024 screen,
// with figures of thirteen digits widening the amount columns: a Hebrew detail too wide for its
// cell keeps its beginning (its right part) and shows with "…" that it was cut, in the lines
// grid and in the bank grid; every other text of the grids stands whole where it fits and is
// cut only with "…"; and the marked rows' totals and counts read on their band as its caption
// does (white on the blue band, not black).
#include "support/CoordRun.h"
#include "support/TestSupport.h"

#include "coordination/BankText.h"
#include "model/DisplayConstants.h"
#include "model/GridSetup.h"
#include "platform/FittedText.h"

#include <QImage>
#include <QTest>

#include <algorithm>

namespace {

const QString kLongDetail = QStringLiteral("תשלום לספק חומרי גלם עבור הזמנה מספר 1");
const QString kEllipsis = QStringLiteral("\u2026");

// A line and a bank row of that detail, beside the lines and rows of thirteen-digit figures.
QString longDetailLine()
{
    return QStringLiteral("\nINSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
                          "IndTzefi) VALUES ('-3', '2024-03-07', '8800', '%1', 0, 1234.5, 2, ' ', 'ללא צבע', 0, 0);\n")
               .arg(kLongDetail)
           + testsupport::largeLines(3);
}
// The bank writes a description's words in the opposite order, and the bank grid shows them turned.
QString longDetailBankRow()
{
    QStringList words = kLongDetail.split(QLatin1Char(' '));
    std::reverse(words.begin(), words.end());
    return QStringLiteral("\nINSERT INTO leumiOsh VALUES ('12-345', '2024-03-07', 0, 301, '8800', '%1', 0, 1234.5, 5);\n")
               .arg(words.join(QLatin1Char(' ')))
           + testsupport::largeBankRows(3);
}

// A detail whose first letters are Latin, one of two lines, and kinds named in Latin letters and
// in digits only, all wider than their cells and list entries on the smaller screen.
const QString kLatinFirstDetail = QStringLiteral("VISA 1234 חיוב כרטיס אשראי לחודש מרץ עבור ציוד משרדי");
const QString kTwoLineDetail = QStringLiteral("שורה ראשונה של פירוט ארוך מאוד מאוד\nשורה שנייה");
const QString kLatinKind = QStringLiteral("Properties across the whole country and its regions");
const QString kDigitsKind = QStringLiteral("12345678901234567890123456789012345678901234567890");

QString cutTextsFile()
{
    return QStringLiteral("\nINSERT INTO category (id, category) VALUES ('+6', '%1'), ('-8', '%2');\n"
                          "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
                          "VALUES ('-3', '2024-03-07', '8801', '%3', 0, 120, 2, ' ', 'ללא צבע', 0, 0), "
                          "('-3', '2024-03-07', '8802', replace('%4', '|', char(10)), 0, 130, 2, ' ', 'ללא צבע', 0, 0);\n")
               .arg(kLatinKind, kDigitsKind, kLatinFirstDetail, QString(kTwoLineDetail).replace(QLatin1Char('\n'), QLatin1Char('|')))
           + testsupport::largeLines(3);
}

// Details of 800 to 1,300 characters holding invisible direction marks, overrides, embeddings
// and isolates, as bank texts and pasted texts hold them, and plain ones beside them. Each
// begins and ends with its own word, so that its cut beginning tells it apart whether the
// bank grid turns its runs around or not.
struct MarkedDetail {
    const char* name;
    QString tag;
    QString text;
};

QList<MarkedDetail> markedDetails()
{
    const auto ch = [](char16_t u) { return QString(QChar(u)); };
    const auto detail = [](const QString& open, const QString& tag, const QString& filler, int times,
                           const QString& close) {
        return open + tag + QLatin1Char(' ') + filler.repeated(times) + tag + close;
    };
    const QString hebrew = QStringLiteral("תשלום לספק ");
    const QString latin = QStringLiteral("Transfer order ");
    return {
        {"plain", QStringLiteral("העברה"), detail({}, QStringLiteral("העברה"), hebrew, 80, {})},
        {"right-to-left marks", QStringLiteral("תשלום"), (ch(0x200F) + hebrew).repeated(85)},
        {"left-to-right marks", QStringLiteral("קבלה"),
         detail({}, QStringLiteral("קבלה"), QStringLiteral("Receipt") + ch(0x200E) + QStringLiteral(" חשבונית "), 60, {})},
        {"right-to-left override", QStringLiteral("Override"), detail(ch(0x202E), QStringLiteral("Override"), latin, 60, ch(0x202C))},
        {"left-to-right embedding", QStringLiteral("הוראת"), detail(ch(0x202A), QStringLiteral("הוראת"), hebrew, 80, ch(0x202C))},
        {"right-to-left isolate", QStringLiteral("Isolate"), detail(ch(0x2067), QStringLiteral("Isolate"), latin, 60, ch(0x2069))},
        {"a zero-width joiner", QStringLiteral("זיכוי"),
         detail({}, QStringLiteral("זיכוי"), QStringLiteral("לקוח") + ch(0x200D) + QStringLiteral(" קבוע "), 80, {})},
        {"soft hyphens", QStringLiteral("הפקדה"), detail({}, QStringLiteral("הפקדה"), QStringLiteral("במזו") + ch(0x00AD) + QStringLiteral("מן "), 110, {})},
    };
}

// The texts a geometry file says are drawn, by their "R,C" place.
QMap<QString, QString> drawnTexts(const QString& dump)
{
    QMap<QString, QString> drawn;
    for (const QStringList& f : testsupport::ProgramRun::dumpLines(dump))
        if (f.size() == 2 && f[0].startsWith(QLatin1String("drawn")))
            drawn.insert(f[0].mid(5), f[1]);
    return drawn;
}

} // namespace

class tst_celltexts_e2e : public QObject {
    Q_OBJECT
private slots:
    void detailKeepsItsBeginning_data();
    void detailKeepsItsBeginning();
    void markedDetailsKeepTheirBeginning_data();
    void markedDetailsKeepTheirBeginning();
    void totalsReadOnTheirBand_data();
    void totalsReadOnTheirBand();
    void cutTextsShowWholeOnHover_data();
    void cutTextsShowWholeOnHover();
};

void tst_celltexts_e2e::detailKeepsItsBeginning_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("coordination");
    for (const QSize& screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::newRow(size + ", the lines grid") << screen << false;
        QTest::newRow(size + ", coordination, both grids") << screen << true;
    }
}

void tst_celltexts_e2e::detailKeepsItsBeginning()
{
    QFETCH(QSize, screen);
    QFETCH(bool, coordination);
    testsupport::CoordRun run(longDetailBankRow(), longDetailLine());
    run.screen = screen;
    QStringList actions{QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("loaded.txt"))};
    if (coordination)
        actions << testsupport::openCoordinationScreen()
                << QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bankrows.txt"));
    QStringList grids{QStringLiteral("msfgMain")};
    if (coordination)
        grids << QStringLiteral("msfgBank");
    for (const QString& name : grids)
        actions << QStringLiteral("geometry %1 %2").arg(name, run.path(name + QStringLiteral(".txt")));
    run.start(actions);
    QVERIFY(run.waitForFile(grids.last() + QStringLiteral(".txt")));
    QVERIFY(run.finished());

    for (const QString& name : grids) {
        const QString dump = run.read(name + QStringLiteral(".txt"));
        const QMap<QString, QRect> at = testsupport::ProgramRun::rectLines(dump);
        QMap<QString, QString> drawn;
        for (const QStringList& f : testsupport::ProgramRun::dumpLines(dump))
            if (f.size() == 2 && f[0].startsWith(QLatin1String("drawn")))
                drawn.insert(f[0].mid(5), f[1]);
        QVERIFY2(!drawn.isEmpty(), qPrintable(name + QStringLiteral(" reports no text drawn")));
        int longDetails = 0;
        for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
            const QString& cell = it.key();
            const QString& shown = it.value();
            const int room = at.value(QStringLiteral("cell") + cell).width();
            const int width = at.value(QStringLiteral("text") + cell).width();
            const int column = cell.section(QLatin1Char(','), 1).toInt();
            const QString what = QStringLiteral("%1 %2: \"%3\", a text of %4 px in %5 px")
                                     .arg(name, cell, shown).arg(width).arg(room);
            // A figure stands whole: its column is made as wide as it.
            if (column == model::colIn || column == model::colOut || column == model::colBalance)
                QVERIFY2(width <= room && !shown.contains(kEllipsis), qPrintable(what));
            // What fits is drawn whole; what does not, cut with "…" at its end.
            QVERIFY2((width <= room) == !shown.endsWith(kEllipsis), qPrintable(what));
            // The long detail cut: its beginning kept, the first word at least, then "…".
            if (column == model::colDetail && shown.endsWith(kEllipsis) && shown.startsWith(kLongDetail.left(5))) {
                ++longDetails;
                QVERIFY2(shown.size() > 6 && kLongDetail.startsWith(shown.chopped(1)), qPrintable(what));
            }
        }
        // On the smaller screen the thirteen-digit figures leave the detail too little room.
        if (screen.width() == 1024)
            QVERIFY2(longDetails > 0, qPrintable(name + QStringLiteral(": the long detail fits, nothing was cut")));
    }
}

void tst_celltexts_e2e::markedDetailsKeepTheirBeginning_data()
{
    totalsReadOnTheirBand_data();   // the same screens
}

// Long details holding direction marks of every sort, on lines and bank rows: each is cut in the
// lines grid and in the bank grid, keeping the beginning the grid shows of it (its first word at
// least) before the "…", as the plain, joined and soft-hyphened ones beside them do.
void tst_celltexts_e2e::markedDetailsKeepTheirBeginning()
{
    QFETCH(QSize, screen);
    const QList<MarkedDetail> details = markedDetails();
    QStringList lines, bankRows;
    for (int i = 0; i < details.size(); ++i) {
        QVERIFY2(details[i].text.size() >= 800 && details[i].text.size() <= 1300, details[i].name);
        lines << QStringLiteral("('-3', '2024-03-07', '%1', '%2', 0, 120, 2, ' ', 'ללא צבע', 0, 0)").arg(8810 + i).arg(details[i].text);
        bankRows << QStringLiteral("('12-345', '2024-03-07', 0, %1, '%2', '%3', 0, 120, 5)").arg(310 + i).arg(8810 + i).arg(details[i].text);
    }
    testsupport::CoordRun run(QStringLiteral("\nINSERT INTO leumiOsh VALUES %1;\n").arg(bankRows.join(QStringLiteral(",\n"))),
                              QStringLiteral("\nINSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
                                             "relate, IndTzefi) VALUES %1;\n").arg(lines.join(QStringLiteral(",\n"))));
    run.screen = screen;
    QStringList actions = testsupport::openCoordinationScreen();
    for (const QString& name : {QStringLiteral("msfgMain"), QStringLiteral("msfgBank")})
        actions << QStringLiteral("geometry %1 %2").arg(name, run.path(name + QStringLiteral(".txt")));
    run.start(actions);
    QVERIFY(run.waitForFile(QStringLiteral("msfgBank.txt")));
    QVERIFY(run.finished());

    for (const bool bank : {false, true}) {
        const QString name = bank ? QStringLiteral("msfgBank") : QStringLiteral("msfgMain");
        QStringList cut;   // the drawn details cut, without their "…"
        const QMap<QString, QString> drawn = drawnTexts(run.read(name + QStringLiteral(".txt")));
        for (auto it = drawn.cbegin(); it != drawn.cend(); ++it)
            if (it.key().section(QLatin1Char(','), 1).toInt() == model::colDetail && it.value().endsWith(kEllipsis))
                cut << it.value().chopped(1);
        for (const MarkedDetail& d : details) {
            // What the grid shows of it whole: the bank's leumi texts with their runs turned around.
            const QString whole = platform::withoutMarks(bank ? coordination::splitStr(d.text) : d.text);
            const auto kept = std::find_if(cut.cbegin(), cut.cend(), [&](const QString& c) {
                return c.contains(d.tag) && whole.startsWith(c);
            });
            QVERIFY2(kept != cut.cend(), qPrintable(QStringLiteral("%1, %2: no beginning kept among \"%3\"")
                                                        .arg(name, QString::fromLatin1(d.name), cut.join(QStringLiteral("\", \"")))));
        }
    }
}

void tst_celltexts_e2e::totalsReadOnTheirBand_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

// The marked rows' totals and counts, on the lines band (blue, its caption white) and on the
// bank's band while the bank grid has the focus (blue too): their text stands out from the band
// as the caption does, by 4.5:1 at least (black on that blue is 2.4:1).
void tst_celltexts_e2e::totalsReadOnTheirBand()
{
    QFETCH(QSize, screen);
    testsupport::CoordRun run(testsupport::largeBankRows(3), testsupport::largeLines(3));
    run.screen = screen;
    QStringList actions = testsupport::openCoordinationScreen();
    for (const QString& stem : {testsupport::kLargeIncome, testsupport::kLargeExpense})
        actions << QStringLiteral("mark msfgMain ") + testsupport::largeRowDetail(stem, 1)
                << QStringLiteral("mark msfgBank ") + testsupport::largeRowDetail(stem, 1);
    actions << QStringLiteral("focus msfgBank");
    const QStringList labels{QStringLiteral("lblFileName"),     QStringLiteral("lblMainTotalIn"),
                             QStringLiteral("lblMainTotalOut"), QStringLiteral("lblMainLinesSelected"),
                             QStringLiteral("lblBankInfo"),     QStringLiteral("lblBankTotalIn"),
                             QStringLiteral("lblBankTotalOut"), QStringLiteral("lblBankLinesSelected")};
    for (const QString& name : labels)
        actions << QStringLiteral("geometry %1 %2").arg(name, run.path(name + QStringLiteral(".txt")));
    actions << QStringLiteral("shot frmMain ") + run.path(QStringLiteral("window.png"));
    run.start(actions);
    QVERIFY(run.waitForFile(QStringLiteral("window.png")));
    QVERIFY(run.finished());
    const QImage shot(run.path(QStringLiteral("window.png")));
    QVERIFY(!shot.isNull());

    // The colour that stands out most from the band's within a rectangle of the picture: the
    // ink of a text drawn there.
    const auto inkContrast = [&shot](const QRect& r, const QColor& band) {
        double most = 1;
        for (int y = std::max(0, r.top()); y <= std::min(shot.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(shot.width() - 1, r.right()); ++x)
                most = std::max(most, model::display::contrastRatio(shot.pixelColor(x, y), band));
        return most;
    };
    for (const auto& [band, totals] :
         {std::pair{QStringLiteral("lblFileName"), labels.mid(1, 3)},
          std::pair{QStringLiteral("lblBankInfo"), labels.mid(5, 3)}}) {
        const QMap<QString, QRect> bandAt = testsupport::ProgramRun::rectLines(run.read(band + QStringLiteral(".txt")));
        const QRect bandRect = bandAt.value(QStringLiteral("widget"));
        const QColor ground = shot.pixelColor(bandRect.topLeft() + QPoint(1, 1));
        QCOMPARE(ground, model::display::activeTitleBackColor);
        for (const QString& name : totals) {
            const QMap<QString, QRect> labelAt = testsupport::ProgramRun::rectLines(run.read(name + QStringLiteral(".txt")));
            QVERIFY2(!labelAt.value(QStringLiteral("text")).isEmpty(), qPrintable(name + QStringLiteral(" shows no text")));
            const double contrast = inkContrast(labelAt.value(QStringLiteral("widget")) & bandRect, ground);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(name, band).arg(contrast)));
        }
    }
}

void tst_celltexts_e2e::cutTextsShowWholeOnHover_data()
{
    totalsReadOnTheirBand_data();
}

// A detail that starts with Latin letters and one of two lines, in the lines grid; kinds named in
// Latin letters and in digits only, in the kind picker's lists: where they do not fit, each keeps
// its beginning and ends with "…" on one line, and the tooltip over it shows it whole.
void tst_celltexts_e2e::cutTextsShowWholeOnHover()
{
    QFETCH(QSize, screen);
    testsupport::CoordRun run({}, cutTextsFile());
    run.screen = screen;
    const QStringList actions{
        QStringLiteral("geometry msfgMain ") + run.path(QStringLiteral("grid.txt")),
        QStringLiteral("cell detail ") + kLatinFirstDetail,
        QStringLiteral("tip msfgMain current ") + run.path(QStringLiteral("detailtip.txt")),
        QStringLiteral("cell kind ") + kLatinFirstDetail,
        QStringLiteral("dblclick msfgMain current"),
        QStringLiteral("window dlgKind"),
        QStringLiteral("geometry lstKind_1 ") + run.path(QStringLiteral("incomes.txt")),
        QStringLiteral("geometry lstKind_0 ") + run.path(QStringLiteral("expenses.txt")),
        QStringLiteral("tip lstKind_1 5 ") + run.path(QStringLiteral("kindtip.txt")),
        QStringLiteral("tip lstKind_1 0 ") + run.path(QStringLiteral("shortkindtip.txt")),
        QStringLiteral("shot dlgKind ") + run.path(QStringLiteral("picker.png")),
        QStringLiteral("key Escape"),
        QStringLiteral("gone dlgKind")};
    run.start(actions);
    QVERIFY(run.waitForFile(QStringLiteral("picker.png")));
    QVERIFY(run.finished());

    // The grid: each text on one line, cut ones with "…" after their beginning; the cut
    // detail's tooltip is the whole detail.
    const QString dump = run.read(QStringLiteral("grid.txt"));
    const QMap<QString, QRect> at = testsupport::ProgramRun::rectLines(dump);
    const QMap<QString, QString> drawn = drawnTexts(dump);
    QString latinFirst, twoLines;
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
        const QString what = QStringLiteral("%1: \"%2\"").arg(it.key(), it.value());
        const bool cut = it.value().endsWith(kEllipsis);
        QCOMPARE(cut, at.value(QStringLiteral("text") + it.key()).width() > at.value(QStringLiteral("cell") + it.key()).width());
        if (it.value().startsWith(QLatin1String("VISA")))
            latinFirst = it.value();
        if (it.value().startsWith(kTwoLineDetail.left(4)))
            twoLines = it.value();
        QVERIFY2(!it.value().contains(QLatin1Char('\n')), qPrintable(what));
    }
    const QString oneLine = QString(kTwoLineDetail).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (const auto& [shown, whole] : {std::pair{latinFirst, kLatinFirstDetail}, std::pair{twoLines, oneLine}}) {
        QVERIFY2(!shown.isEmpty(), qPrintable(whole + QStringLiteral(" is not drawn")));
        QVERIFY2(shown == whole || (shown.endsWith(kEllipsis) && whole.startsWith(shown.chopped(1)) && shown.size() > 4),
                 qPrintable(shown));
    }
    if (screen.width() == 1024)
        QVERIFY2(latinFirst.endsWith(kEllipsis) && twoLines.endsWith(kEllipsis), qPrintable(latinFirst + " / " + twoLines));
    QCOMPARE(run.read(QStringLiteral("detailtip.txt")), latinFirst == kLatinFirstDetail ? QString() : kLatinFirstDetail);

    // The picker: the Latin and the all-digit kinds keep their beginnings, end with "…" and show
    // whole on hover; a short kind shows whole and has no tooltip.
    const QString latinEntry = QStringLiteral("6+ ") + kLatinKind;
    for (const auto& [file, entry] : {std::pair{QStringLiteral("incomes.txt"), latinEntry},
                                      std::pair{QStringLiteral("expenses.txt"), QStringLiteral("8- ") + kDigitsKind}}) {
        const QString shown = drawnTexts(run.read(file)).value(QStringLiteral("5"));
        QVERIFY2(shown.endsWith(kEllipsis) && shown.size() > 6 && entry.startsWith(shown.chopped(1)),
                 qPrintable(file + QStringLiteral(": \"") + shown + QLatin1Char('"')));
    }
    QCOMPARE(drawnTexts(run.read(QStringLiteral("incomes.txt"))).value(QStringLiteral("0")), QStringLiteral("0+ הכנסה לא מסווגת"));
    QCOMPARE(run.read(QStringLiteral("kindtip.txt")), latinEntry);
    QCOMPARE(run.read(QStringLiteral("shortkindtip.txt")), QString());
}

QTEST_MAIN(tst_celltexts_e2e)
#include "tst_celltexts_e2e.moc"
