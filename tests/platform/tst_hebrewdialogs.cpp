// Qt's standard dialogs in Hebrew: the translations Qt ships for its own texts, and the file
// dialog's details of files written as in Hebrew.
#include "platform/HebrewDialogs.h"
#include "platform/MessageBox.h"
#include "support/DrawnTexts.h"
#include "support/Render.h"
#include "support/TestWaits.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QPushButton>
#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTextLayout>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace {
// A file dialog of the program on a folder, listing every file in it.
platform::FileChoice anyFileIn(const QString& folder)
{
    platform::FileChoice choice(nullptr, QString(), folder);
    choice.filter = QStringLiteral("כל הקבצים (*)");
    return choice;
}

bool hasHebrew(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x05d0 && c.unicode() <= 0x05ea)
            return true;
    return false;
}
// Whether a right-to-left line draws a size with its number first as its unit reads: left of a
// Latin unit ("2.0 kB"), right of a Hebrew one ("100 בייט").
bool numberReadsFirst(const QString& size)
{
    QTextLayout layout(size);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    qsizetype digit = -1, letter = -1;
    for (qsizetype i = 0; i < size.size(); ++i) {
        if (digit < 0 && size[i].isDigit())
            digit = i;
        if (letter < 0 && size[i].isLetter())
            letter = i;
    }
    if (digit < 0 || letter < 0)
        return false;
    // where the cursor stands after each: within its run, clear of the runs' shared edges
    const qreal digitX = line.cursorToX(int(digit) + 1), letterX = line.cursorToX(int(letter) + 1);
    return hasHebrew(size) ? digitX > letterX : digitX < letterX;
}

// The drawn runs as they read in a paragraph of the direction given: from right to left or from
// left to right, each run's own characters in their logical order.
QString asRead(const testsupport::DrawnRuns& runs, Qt::LayoutDirection direction)
{
    QString read;
    testsupport::DrawnRuns sorted = runs;
    std::sort(sorted.begin(), sorted.end(), [direction](const auto& a, const auto& b) {
        return direction == Qt::RightToLeft ? a.first > b.first : a.first < b.first;
    });
    for (const auto& r : sorted)
        read += r.second;
    return read;
}

// Whether the words are found in text one after another, in their order.
bool inOrder(const QString& text, const QStringList& words)
{
    qsizetype at = 0;
    for (const QString& word : words) {
        at = text.indexOf(word, at);
        if (at < 0)
            return false;
        at += word.size();
    }
    return true;
}

// For each button of the dialog's button boxes with a caption, how many pixels the button leaves
// clear of its icon and caption on its left and on its right: the columns that change when both
// are taken away, the button drawn at the same size.
QStringList tightButtons(QDialog& dialog, int room)
{
    QStringList tight;
    for (auto* box : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().isEmpty() || !button->isVisible())
                continue;
            const QImage with = button->grab().toImage();
            const QString text = button->text();
            const QIcon icon = button->icon();
            button->setText(QString());
            button->setIcon(QIcon());
            const QImage without = button->grab().toImage();
            button->setText(text);
            button->setIcon(icon);
            int first = -1, last = -1;
            for (int x = 0; x < with.width() && x < without.width(); ++x)
                for (int y = 0; y < with.height() && y < without.height(); ++y)
                    if (with.pixel(x, y) != without.pixel(x, y)) {
                        first = first < 0 ? x : first;
                        last = x;
                        break;
                    }
            const int right = with.width() - 1 - last;
            if (first < 0 || first < room || right < room)
                tight << QStringLiteral("%1: %2 and %3 pixels beside its caption in %4")
                             .arg(text).arg(first).arg(right).arg(with.width());
        }
    }
    return tight;
}

// The standard buttons of dialogs with their icons, as a desktop's style shows them.
class ButtonsWithIcons : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};
} // namespace

class TstHebrewDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(platform::installQtHebrewTranslations(*qApp));
        QApplication::setStyle(new ButtonsWithIcons);
    }
    void standardButtons_data();
    void standardButtons();
    void fileDialogTexts();
    void fileDetailsInHebrew_data();
    void fileDetailsInHebrew();
    void listedFilesNotOpened();
    void fileNameReadsInItsDirection_data();
    void fileNameReadsInItsDirection();
    void headingsHaveRoom_data();
    void headingsHaveRoom();
    void buttonCaptionsHaveRoom_data();
    void buttonCaptionsHaveRoom();
};

void TstHebrewDialogs::standardButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok);
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel);
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes);
    QTest::newRow("No") << int(QDialogButtonBox::No);
    QTest::newRow("Open") << int(QDialogButtonBox::Open);
}

// The captions of the standard buttons, as every message box and dialog shows them.
void TstHebrewDialogs::standardButtons()
{
    QFETCH(int, button);
    QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
    const QString caption = box.button(QDialogButtonBox::StandardButton(button))->text();
    QVERIFY2(hasHebrew(caption), qPrintable(caption));
}

// The open dialog's own labels ("Look in", "File name", "Open") are Hebrew.
void TstHebrewDialogs::fileDialogTexts()
{
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    QVERIFY2(hasHebrew(dlg.labelText(QFileDialog::LookIn)), qPrintable(dlg.labelText(QFileDialog::LookIn)));
    QVERIFY2(hasHebrew(dlg.labelText(QFileDialog::FileName)), qPrintable(dlg.labelText(QFileDialog::FileName)));
    QVERIFY2(hasHebrew(dlg.labelText(QFileDialog::Accept)), qPrintable(dlg.labelText(QFileDialog::Accept)));
}

void TstHebrewDialogs::fileDetailsInHebrew_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");   // empty: no size shown
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("head");   // the file's first bytes
    const QByteArray database("SQLite format 3", 16);
    QTest::newRow("a cash-flow file") << QStringLiteral("עסק.cfx") << QStringLiteral("\u20662.0 kB\u2069")
                                      << QStringLiteral("מסד נתונים מסוג SQLite3") << database;
    // Told by its name: its bytes are not read.
    QTest::newRow("a cash-flow file not yet written") << QStringLiteral("חדש.cfx") << QStringLiteral("\u20662.0 kB\u2069")
                                                      << QStringLiteral("מסד נתונים מסוג SQLite3") << QByteArray();
    QTest::newRow("a small text") << QStringLiteral("notes.txt") << QStringLiteral("100 בייט") << QString() << QByteArray();
    QTest::newRow("a folder") << QStringLiteral("2024") << QString() << QStringLiteral("תיקייה") << QByteArray();
}

// The details of a real folder's entries as the dialog's list shows them: sizes in Hebrew units,
// the kind of file by its Hebrew name, the date day/month/year.
void TstHebrewDialogs::fileDetailsInHebrew()
{
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, kind);
    QFETCH(QByteArray, head);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (name.contains(QLatin1Char('.'))) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(head + QByteArray((name.endsWith(QLatin1String(".cfx")) ? 2048 : 100) - head.size(), 'a'));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(name));
    }
    const auto made = platform::makeFileDialog(anyFileIn(dir.path()));
    QFileDialog& dlg = *made;
    auto* details = qobject_cast<platform::HebrewFileDetails*>(dlg.proxyModel());
    QVERIFY(details);
    auto* files = qobject_cast<QFileSystemModel*>(details->sourceModel());
    QVERIFY(files);
    QModelIndex entry;
    WAIT_VERIFY((entry = details->mapFromSource(files->index(path))).isValid()
                && !details->data(entry.siblingAtColumn(3), Qt::DisplayRole).toString().isEmpty());
    const auto shown = [&](int column) { return details->data(entry.siblingAtColumn(column), Qt::DisplayRole).toString(); };
    QCOMPARE(shown(0), name);
    QCOMPARE(shown(1), size);
    if (!size.isEmpty())
        QVERIFY2(numberReadsFirst(shown(1)), qPrintable(shown(1)));
    if (kind.isEmpty())
        QVERIFY2(hasHebrew(shown(2)), qPrintable(shown(2)));
    else
        QCOMPARE(shown(2), kind);
    const QDateTime modified = QFileInfo(path).lastModified();
    QCOMPARE(shown(3), modified.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // Other roles pass unchanged.
    QCOMPARE(details->data(entry.siblingAtColumn(1), Qt::EditRole), files->data(files->index(path, 1), Qt::EditRole));
}

// Nothing the file dialog shows of a file (its details, its type, its icon) opens the file: a
// descriptor of it closed would drop SQLite's locks on it. The system tells every open of a file
// in the folder (inotify).
void TstHebrewDialogs::listedFilesNotOpened()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray database = QByteArray("SQLite format 3", 16) + QByteArray(2032, 'a');
    const QStringList names{QStringLiteral("עסק.cfx"), QStringLiteral("ללא-סיומת"), QStringLiteral("דוח.htm")};
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(database);
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_OPEN) >= 0);
    {
        const auto made = platform::makeFileDialog(anyFileIn(dir.path()));
        QFileDialog& dlg = *made;
        dlg.show();
        auto* details = qobject_cast<platform::HebrewFileDetails*>(dlg.proxyModel());
        auto* files = qobject_cast<QFileSystemModel*>(details->sourceModel());
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            QModelIndex entry;
            WAIT_VERIFY((entry = details->mapFromSource(files->index(path))).isValid()
                        && !details->data(entry.siblingAtColumn(3), Qt::DisplayRole).toString().isEmpty());
            for (int column = 0; column < 4; ++column)
                QVERIFY(!details->data(entry.siblingAtColumn(column), Qt::DisplayRole).toString().isEmpty());
            QVERIFY(!details->data(entry, Qt::DecorationRole).value<QIcon>().isNull());
            QVERIFY(!dlg.iconProvider()->icon(QFileInfo(path)).isNull());
            QVERIFY(!dlg.iconProvider()->type(QFileInfo(path)).isEmpty());
        }
    }
    QStringList opened;
    alignas(inotify_event) char events[8192];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && !(e->mask & IN_ISDIR))
                opened << QFile::decodeName(e->name);
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    ::close(watch);
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QLatin1String(", "))));
}

void TstHebrewDialogs::fileNameReadsInItsDirection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QStringList>("words");   // as the name reads, its extension last
    QTest::newRow("mostly Hebrew, a Latin first letter")
        << QStringLiteral("c - סיכום חודשי לפי סיווגים מ- 02.03.2026 עד 31.03.2026.htm") << true
        << QStringList{QStringLiteral("c"), QStringLiteral("סיכום"), QStringLiteral("02.03.2026"),
                       QStringLiteral("31.03.2026"), QStringLiteral("htm")};
    QTest::newRow("Hebrew") << QStringLiteral("סניף צפון.cfx") << true
                            << QStringList{QStringLiteral("סניף"), QStringLiteral("צפון"), QStringLiteral("cfx")};
    QTest::newRow("digits, then Hebrew") << QStringLiteral("2024 עסק.cfx") << true
                                         << QStringList{QStringLiteral("2024"), QStringLiteral("עסק"), QStringLiteral("cfx")};
    QTest::newRow("Latin") << QStringLiteral("Branch 2024.cfx") << false
                           << QStringList{QStringLiteral("Branch"), QStringLiteral("2024"), QStringLiteral("cfx")};
    QTest::newRow("mostly Latin, a Hebrew word") << QStringLiteral("Report for מאי.htm") << false
                                                 << QStringList{QStringLiteral("Report"), QStringLiteral("for"),
                                                                QStringLiteral("מאי"), QStringLiteral("htm")};
    QTest::newRow("digits and signs") << QStringLiteral("2024-03 (2).cfx") << false
                                      << QStringList{QStringLiteral("2024"), QStringLiteral("03"), QStringLiteral("(2)"),
                                                     QStringLiteral("cfx")};
}

// A file's name in the save dialog, chosen when it shows: drawn in the file-name field and in the
// list as it reads, a mostly Hebrew name from right to left whole (its extension at its left end,
// its dates in order), a Latin one or one of digits from left to right; the name the dialog
// answers is the name itself, character for character.
void TstHebrewDialogs::fileNameReadsInItsDirection()
{
    QFETCH(QString, name);
    QFETCH(bool, rightToLeft);
    QFETCH(QStringList, words);
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    platform::FileChoice choice = anyFileIn(dir.path());
    choice.mode = platform::FileChoice::Mode::Save;
    choice.selected = name;
    const auto made = platform::makeFileDialog(choice);
    QFileDialog& dlg = *made;
    dlg.setViewMode(QFileDialog::Detail);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg, testsupport::testWaitLimit()));
    auto* field = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(field && view);
    QCOMPARE(field->text(), name);
    const auto drawnInField = [field] { return testsupport::withoutRepeats(testsupport::drawnRuns(field)); };
    const testsupport::DrawnRuns fieldRuns = drawnInField();
    const QString inField = asRead(fieldRuns, direction);
    QVERIFY2(inOrder(inField, words), qPrintable(testsupport::describe(fieldRuns)));
    // It begins at the side of the field where it begins to read.
    qreal left = field->width(), right = 0;
    for (const auto& [x, text] : fieldRuns) {
        left = std::min(left, x);
        right = std::max(right, x + field->fontMetrics().horizontalAdvance(text));
    }
    QVERIFY2(rightToLeft ? field->width() - right < 20 : left < 20,
             qPrintable(QStringLiteral("%1 in a field of %2").arg(testsupport::describe(fieldRuns)).arg(field->width())));

    QModelIndex entry;
    WAIT_VERIFY((entry = view->model()->index(0, 0, view->rootIndex())).isValid() && entry.data().toString() == name);
    testsupport::DrawnRuns inList;
    for (const auto& r : testsupport::drawnRunsWithin(view->viewport(), view->visualRect(entry)))
        if (name.contains(r.second.trimmed()))
            inList << r;
    QVERIFY2(inOrder(asRead(inList, direction), words), qPrintable(testsupport::describe(inList)));
    if (QTest::currentDataTag() == QLatin1String("mostly Hebrew, a Latin first letter"))
        testsupport::saveWindowPng(&dlg, testsupport::rendersDir() + QStringLiteral("/file-dialog-hebrew-name.png"));

    // The name typed over: the field follows it; the name saved is the text itself.
    field->setText(QStringLiteral("Branch.htm"));
    QVERIFY2(inOrder(testsupport::leftToRight(drawnInField()), {QStringLiteral("Branch"), QStringLiteral("htm")}),
             qPrintable(testsupport::describe(drawnInField())));
    field->setText(name);
    QCOMPARE(asRead(drawnInField(), direction), inField);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.selectedFiles(), QStringList{dir.filePath(name)});
}

void TstHebrewDialogs::headingsHaveRoom_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::newRow("an empty folder") << false;
    QTest::newRow("a folder with files") << true;
}

// The dialog showing a folder in detail: every column's heading has room on both sides within
// its section, whether the files' details or the headings set the widths.
void TstHebrewDialogs::headingsHaveRoom()
{
    QFETCH(bool, withFiles);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const auto& [name, size] : {std::pair{"עסק.cfx", 40960}, std::pair{"notes.txt", 300}}) {
        if (!withFiles)
            break;
        QFile f(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'a'));
    }
    const auto made = platform::makeFileDialog(anyFileIn(dir.path()));
    QFileDialog& dlg = *made;
    dlg.setViewMode(QFileDialog::Detail);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg, testsupport::testWaitLimit()));
    auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view);
    if (withFiles) {
        WAIT_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
        WAIT_VERIFY(!view->model()->index(0, 3, view->rootIndex()).data().toString().isEmpty());
    }
    // Where each caption is drawn: the dark pixels within its section, clear of the dividers.
    QHeaderView* header = view->header();
    const QImage drawn = header->grab().toImage();
    for (int column = 1; column < 4; ++column) {
        const int left = header->sectionViewportPosition(column) + 2;
        const int right = left + header->sectionSize(column) - 4;
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            for (int y = 2; y < drawn.height() - 2; ++y)
                if (qGray(drawn.pixel(x, y)) < 110) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        QVERIFY2(first >= 0, qPrintable(QString::number(column)));
        QVERIFY2(first - left >= 4 && right - last >= 4,
                 qPrintable(QStringLiteral("column %1: %2 and %3 pixels beside its caption")
                                .arg(column).arg(first - left).arg(right - last)));
    }
    if (withFiles)
        testsupport::saveWindowPng(&dlg, testsupport::rendersDir() + QStringLiteral("/file-dialog.png"));
}

void TstHebrewDialogs::buttonCaptionsHaveRoom_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("open a file") << QStringLiteral("open") << QStringList{QStringLiteral("פתח"), QStringLiteral("ביטול")};
    QTest::newRow("save a file") << QStringLiteral("save") << QStringList{QStringLiteral("שמור"), QStringLiteral("ביטול")};
    QTest::newRow("print") << QStringLiteral("print") << QStringList{QStringLiteral("ביטול")};
    QTest::newRow("message") << QStringLiteral("message") << QStringList{QStringLiteral("אישור")};
    QTest::newRow("question") << QStringLiteral("question") << QStringList{QStringLiteral("כן"), QStringLiteral("לא")};
    QTest::newRow("prompt") << QStringLiteral("prompt") << QStringList{QStringLiteral("אישור"), QStringLiteral("ביטול")};
}

// The buttons of the file dialogs, of the print dialog that a print preview opens, and of the
// program's message boxes and prompts: each caption (beside its icon) has room on both sides
// within its button.
void TstHebrewDialogs::buttonCaptionsHaveRoom()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, captions);
    constexpr int room = 6;
    QStringList tight, shown;
    const auto look = [&](QDialog& d) {
        QVERIFY(QTest::qWaitForWindowExposed(&d, testsupport::testWaitLimit()));
        for (auto* box : d.findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                shown << QString(b->text()).remove(QLatin1Char('&'));
        tight = tightButtons(d, room);
    };
    if (dialog == QLatin1String("print")) {
        QPrinter printer;
        QPrintPreviewDialog preview(&printer);
        platform::giveChildDialogsButtonRoom(preview);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview, testsupport::testWaitLimit()));
        QAction* print = nullptr;
        for (QAction* a : preview.findChildren<QAction*>())
            if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
                print = a;
        QVERIFY(print);
        bool seen = false;
        // The print dialog is modal: it is looked at, and closed, from its own loop.
        QTimer::singleShot(0, &preview, [&] {
            QPrintDialog* d = nullptr;
            testsupport::waitUntil([&] {
                d = preview.findChild<QPrintDialog*>();
                return d && d->isVisible();
            });
            if (!d)
                return;
            look(*d);
            seen = true;
            d->reject();
        });
        print->trigger();
        QVERIFY(seen);
    } else if (dialog == QLatin1String("message") || dialog == QLatin1String("question")
               || dialog == QLatin1String("prompt")) {
        // Shown as the program shows them (no responder, no message log); looked at, and closed,
        // from their own loop.
        platform::setResponder({});
        qunsetenv("DUNMAR_MESSAGE_LOG");
        bool seen = false;
        QTimer::singleShot(0, qApp, [&] {
            QDialog* d = nullptr;
            testsupport::waitUntil([&] {
                d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return d && d->isVisible();
            });
            if (!d)
                return;
            look(*d);
            if (dialog == QLatin1String("message"))
                testsupport::saveWindowPng(d, testsupport::rendersDir() + QStringLiteral("/message-box-buttons.png"));
            seen = true;
            d->reject();
        });
        if (dialog == QLatin1String("prompt"))
            platform::inputBox(QStringLiteral("הקלד מספר"), QStringLiteral("דונמר"), QString());
        else
            platform::msgBox(QStringLiteral("האם ברצונך לבטל התאמה זו"),
                             dialog == QLatin1String("message") ? platform::MsgButtons::OK : platform::MsgButtons::YesNo,
                             platform::MsgIcon::Question, QStringLiteral("דונמר"));
        QVERIFY(seen);
    } else {
        QTemporaryDir dir;
        platform::FileChoice choice = anyFileIn(dir.path());
        if (dialog == QLatin1String("save"))
            choice.mode = platform::FileChoice::Mode::Save;
        const auto made = platform::makeFileDialog(choice);
        QFileDialog& d = *made;
        d.show();
        look(d);
        if (dialog == QLatin1String("open"))
            testsupport::saveWindowPng(&d, testsupport::rendersDir() + QStringLiteral("/file-dialog-buttons.png"));
    }
    for (const QString& caption : captions)
        QVERIFY2(shown.contains(caption), qPrintable(shown.join(QLatin1Char(','))));
    QVERIFY2(tight.isEmpty(), qPrintable(tight.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstHebrewDialogs)
#include "tst_hebrewdialogs.moc"
