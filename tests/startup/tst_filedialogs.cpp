// The file dialogs as a user meets them: the open dialog of the program's start-up and the save
// dialog of a report page. Qt's own dialog in a right-to-left window: the folder's path is drawn
// with its leading slash at its left, the file pattern "*.cfx" left to right, a file name that is
// mostly Hebrew right to left whatever its first letter (its extension at its left end, its first
// word, digits too, at its right, its dates in order) and a Latin one left to right, in the list
// and in the file-name field; the details of the files are Hebrew, day/month/year, and each
// column is wide enough for its texts. Pictures: <build>/renders/filedialog-*.png.
#include "platform/HebrewDialogs.h"
#include "shell/PagePrinting.h"
#include "app/MainWindowServices.h"
#include "shell/frmMain.h"
#include "support/DrawnTexts.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QTest>

namespace {

using testsupport::describe;
using testsupport::drawnRuns;
using testsupport::leftmost;
using testsupport::leftToRight;

// Whether the runs drawn of a file's name read as it should: a right-to-left name with its
// extension at its left end and its first word at its right, a left-to-right one the other way
// round; its dates (dd.mm.yyyy) in their order as it reads.
bool readsAsItShould(testsupport::DrawnRuns runs, const QString& text, bool rightToLeft)
{
    std::sort(runs.begin(), runs.end(), [rightToLeft](const auto& a, const auto& b) {
        return rightToLeft ? a.first > b.first : a.first < b.first;
    });
    if (runs.isEmpty())
        return false;
    const QString first = text.section(QLatin1Char(' '), 0, 0);
    const QString suffix = QFileInfo(text).suffix();
    if (!runs.first().second.trimmed().startsWith(first) || !runs.last().second.trimmed().endsWith(suffix))
        return false;
    QStringList datesRead, dates;
    const QRegularExpression date(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}"));
    for (const auto& r : runs)
        for (const auto& m : date.globalMatch(r.second))
            datesRead << m.captured();
    for (const auto& m : date.globalMatch(text))
        dates << m.captured();
    return datesRead == dates;
}

struct Seen {
    bool looked = false;
    QString problems;
};

// What the shown dialog draws; empty when it is as it should be. Waits (returns false) while its
// folder is not listed yet.
struct Expected {
    QStringList fileNames;   // files listed in the dialog's folder; the first is looked at in detail
    QStringList rightToLeft;   // those of them that read right to left
    QString pattern;    // of the filter
    QString kind;       // a part of the file's kind
    QString png;
};

bool look(QFileDialog* d, const Expected& e, Seen& seen)
{
    auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* path = d->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    auto* filter = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!tree || !path || !filter || !d->isVisible())
        return false;
    QList<QModelIndex> files;
    for (const QString& name : e.fileNames)
        for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r)
            if (tree->model()->index(r, 0, tree->rootIndex()).data().toString() == name)
                files << tree->model()->index(r, 0, tree->rootIndex());
    if (files.size() < e.fileNames.size() || files.first().siblingAtColumn(3).data().toString().isEmpty())
        return false;
    const QModelIndex file = files.first();
    QStringList problems;
    const auto pathRuns = drawnRuns(path);
    if (!leftmost(pathRuns).startsWith(QLatin1Char('/')))
        problems << QStringLiteral("path drawn: ") + describe(pathRuns);
    const auto filterRuns = drawnRuns(filter);
    if (!leftToRight(filterRuns).contains(e.pattern))
        problems << QStringLiteral("filter drawn: ") + describe(filterRuns);
    // Each name as it reads, in the list and in the file-name field.
    if (auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); field && !field->text().isEmpty()) {
        const auto fieldRuns = testsupport::withoutRepeats(drawnRuns(field));
        if (!readsAsItShould(fieldRuns, field->text(), e.rightToLeft.contains(field->text())))
            problems << QStringLiteral("field %1 drawn: %2").arg(field->text(), describe(fieldRuns));
    }
    for (const QModelIndex& name : files) {
        const QString text = name.data().toString();
        const QRect cell = tree->visualRect(name);
        testsupport::DrawnRuns inName;
        for (const auto& r : testsupport::drawnRunsWithin(tree->viewport(), cell))
            if (text.contains(r.second.trimmed()))
                inName << r;
        if (!readsAsItShould(inName, text, e.rightToLeft.contains(text)))
            problems << QStringLiteral("name %1 drawn: %2").arg(text, describe(inName));
    }
    // The details: Hebrew kind, day/month/year, each column as wide as its widest text.
    const QString kind = file.siblingAtColumn(2).data().toString();
    if (!kind.contains(e.kind))
        problems << QStringLiteral("kind: ") + kind;
    if (!QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")).match(file.siblingAtColumn(3).data().toString()).hasMatch())
        problems << QStringLiteral("date: ") + file.siblingAtColumn(3).data().toString();
    for (int c = 0; c < 4; ++c) {
        const int width = tree->header()->sectionSize(c);
        int needed = tree->header()->sectionSizeHint(c);
        QStyleOptionViewItem option;
        option.initFrom(tree);
        for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r) {
            const QModelIndex cell = tree->model()->index(r, c, tree->rootIndex());
            needed = std::max(needed, tree->itemDelegateForIndex(cell)->sizeHint(option, cell).width()
                                          + (c == 0 ? tree->indentation() : 0));
        }
        if (width < needed)
            problems << QStringLiteral("column %1 is %2 pixels wide, its texts need %3").arg(c).arg(width).arg(needed);
    }
    testsupport::saveWindowPng(d, e.png);
    seen.looked = true;
    seen.problems = problems.join(QLatin1Char('\n'));
    return true;
}

} // namespace

class tst_filedialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);   // as the program sets it
        QVERIFY(platform::installQtHebrewTranslations(*qApp));
    }

    // The start-up's open dialog, driven as the program runs it; answered with Cancel.
    void openAtStartUp()
    {
        testsupport::TestEnv env;
        const QString file = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), QStringLiteral("2024 עסק.cfx"));
        // Beside it a Hebrew name that begins with a letter, and a Latin one.
        const QStringList others{QStringLiteral("סניף צפון.cfx"), QStringLiteral("Branch 2024.cfx")};
        for (const QString& name : others)
            QVERIFY(QFile::copy(file, env.data + QLatin1Char('/') + name));
        testsupport::makeParamsDb(env.sys, {{QStringLiteral("directory"), env.data}});
        frmMain w;
        app::installMainWindowServices(w);
        std::optional<int> endCode;
        w.endProcess = [&endCode](int c) { endCode = c; };
        Seen seen;
        testsupport::OpenDialogDriver driver({});
        driver.lookFirst = [&](QFileDialog* d) {
            return look(d, {QStringList{QFileInfo(file).fileName()} + others,
                            {QFileInfo(file).fileName(), QStringLiteral("סניף צפון.cfx")}, QStringLiteral("*.cfx"),
                            QStringLiteral("מסד נתונים"),
                            testsupport::rendersDir() + QStringLiteral("/filedialog-open.png")},
                        seen);
        };
        w.Form_Load({});
        WAIT_VERIFY(endCode.has_value());
        QVERIFY(seen.looked);
        QVERIFY2(seen.problems.isEmpty(), qPrintable(seen.problems));
    }

    // The save dialog of a report page, in a folder holding saved pages, offering the name a
    // period report offers, mostly Hebrew after a Latin letter; cancelled.
    void saveAReportPage()
    {
        testsupport::TestEnv env;
        const QString offered = QStringLiteral("c - סיכום חודשי לפי סיווגים מ- 02.03.2026 עד 31.03.2026.htm");
        const QStringList saved{offered, QStringLiteral("2024 דוח.htm")};
        for (const QString& name : saved) {
            QFile f(env.data + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html><body>saved</body></html>");
        }
        Seen seen;
        testsupport::OpenDialogDriver driver({});
        driver.lookFirst = [&](QFileDialog* d) {
            return look(d, {saved, saved, QStringLiteral("*.htm"), QStringLiteral("HTML"),
                            testsupport::rendersDir() + QStringLiteral("/filedialog-save.png")},
                        seen);
        };
        QWidget owner;
        owner.show();
        QCOMPARE(shell::savePageAs(&owner, env.data + QLatin1Char('/') + offered, QStringLiteral("<html></html>")),
                 QString());
        QVERIFY(seen.looked);
        QVERIFY2(seen.problems.isEmpty(), qPrintable(seen.problems));
    }
};

QTEST_MAIN(tst_filedialogs)
#include "tst_filedialogs.moc"
