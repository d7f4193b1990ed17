/*
 * Drives the main window from a text file of actions, so that a separate process can be operated
 * and its display read back. startFromEnvironment picks out the lines of this process's role and
 * creates a TestScript for them. A timer then offers the first waiting action to tryAction: true
 * takes it off the list, false keeps it for the next tick. Conditions such as a loaded grid are
 * therefore polled for, and the event loop keeps running between attempts. The constructor also
 * watches the window's column-width timer and its show event, which supply what the dump action
 * waits for and part of what describe writes.
 */
#include "startup/TestScript.h"

#include "maingrid/GridSetup.h"
#include "platform/FlexGrid.h"
#include "startup/frmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace startup {

void TestScript::startFromEnvironment(frmMain& window, const QStringList& arguments)
{
    const QString path = qEnvironmentVariable("DUNMAR_TEST_SCRIPT");
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const bool second = !arguments.isEmpty() && arguments.first().startsWith(QLatin1String("new"));
    const QString role = second ? QStringLiteral("second:") : QStringLiteral("first:");
    QStringList actions;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // The role includes its colon, so "second: key Shift+Tab" gives "key Shift+Tab" in a
        // second copy and is passed over in the first.
        if (line.startsWith(role))
            actions << line.mid(role.size()).trimmed();
    }
    // The window is the parent and deletes the object. With no actions for this role, neither the
    // timer nor the event filter is set up.
    if (!actions.isEmpty())
        new TestScript(window, actions);
}

TestScript::TestScript(frmMain& window, const QStringList& actions)
    : QObject(&window), w(window), m_actions(actions)
{
    setObjectName(QStringLiteral("testScript"));
    // The timer is found by its object name, so it must already be a child of the window when the
    // script is created. Otherwise the count stays 0 and a dump waits for ever.
    if (auto* widths = w.findChild<QTimer*>(QStringLiteral("timerColWidth"))) {
        connect(widths, &QTimer::timeout, this, [this] {
            if (w.grid.isLoaded && !w.grid.openDBisBusy)
                ++m_loadedWidthTicks;
        });
    }
    w.installEventFilter(this);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
}

void TestScript::tick()
{
    // Actions that can finish at once run in the same tick, in order. The first one that returns
    // false stops the loop, and no later action overtakes it.
    while (!m_actions.isEmpty() && tryAction(m_actions.first()))
        m_actions.removeFirst();
    if (m_actions.isEmpty())
        m_timer.stop();
}

bool TestScript::eventFilter(QObject* watched, QEvent* event)
{
    // A default QSize is -1 x -1 and so not valid. Once the first show has stored a size, later
    // shows leave it alone.
    if (watched == &w && event->type() == QEvent::Show && !m_firstShownSize.isValid())
        m_firstShownSize = w.size();
    return QObject::eventFilter(watched, event);
}

QString TestScript::describe() const
{
    const frmMain& window = w;
    const auto sizeText = [](QSize s) {
        return QString::number(s.width()) + QLatin1Char('x') + QString::number(s.height());
    };
    QString out = QStringLiteral("pid\t") + QString::number(QCoreApplication::applicationPid())
                  + QLatin1Char('\n');
    out += QStringLiteral("label\t") + window.lblNewLines->text() + QLatin1Char('\n');
    QStringList buttons;
    for (QPushButton* b : {window.cmdOK, window.cmdCancel, window.cmdDelAll}) {
        if (b->isVisible())
            buttons << b->objectName() + QLatin1Char('=') + b->text();
    }
    out += QStringLiteral("buttons\t") + buttons.join(QLatin1Char(';')) + QLatin1Char('\n');
    out += QStringLiteral("firstshown\t") + sizeText(m_firstShownSize) + QLatin1Char('\n');
    out += QStringLiteral("size\t") + sizeText(window.size()) + QLatin1Char('\n');
    const platform::FlexGrid* g = window.msfgMain;
    QStringList widths;
    for (int c = 0; c < g->cols(); ++c)
        widths << QString::number(g->colWidth(c));
    // The width is in pixels and is converted here, to be in the same unit as the column widths on
    // the next line.
    out += QStringLiteral("grid\t") + QString::number(g->width() * platform::twipsPerPixel)
           + QLatin1Char('\n');
    out += QStringLiteral("widths\t") + widths.join(QLatin1Char('\t')) + QLatin1Char('\n');
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    out += QStringLiteral("screen\t") + QString::number(screen ? screen->size().width() : 0)
           + QLatin1Char('\n');
    for (int r = 1; r < g->rows(); ++r) {
        out += QStringLiteral("row\t") + g->textMatrix(r, maingrid::colKind) + QLatin1Char('\t')
               + g->textMatrix(r, maingrid::colDate) + QLatin1Char('\t')
               + g->textMatrix(r, maingrid::colDetail) + QLatin1Char('\t')
               + g->textMatrix(r, maingrid::colIn) + QLatin1Char('\t')
               + g->textMatrix(r, maingrid::colOut) + QLatin1Char('\n');
    }
    return out;
}

bool TestScript::ready() const
{
    // The actions dump, cell, type and key wait for all of this; click asks only for a visible
    // window that is not busy.
    return w.isVisible() && !w.Timer4->isActive() && !w.grid.openDBisBusy && w.grid.isLoaded;
}

bool TestScript::makeCellCurrent(const QString& arg)
{
    // The order must follow the grid's columns from colKind on, because the index is added to it:
    // "detail" has index 3 and gives colKind + 3.
    static const QStringList names{QStringLiteral("kind"),   QStringLiteral("date"),
                                   QStringLiteral("confirm"), QStringLiteral("detail"),
                                   QStringLiteral("in"),     QStringLiteral("out"),
                                   QStringLiteral("type")};
    // Only the first space separates, so the row text may contain spaces: "detail Rent May" looks
    // for "Rent May".
    const QString colText = arg.section(QLatin1Char(' '), 0, 0);
    const QString rowText = arg.section(QLatin1Char(' '), 1);
    platform::FlexGrid* g = w.msfgMain;
    bool isNumber = false;
    int col = colText.toInt(&isNumber);
    if (!isNumber)
        col = names.contains(colText) ? maingrid::colKind + int(names.indexOf(colText)) : -1;
    int row = rowText.toInt(&isNumber);
    if (!isNumber) {
        row = -1;
        // The search stops at the first match, so of several rows with the same detail text the
        // topmost is taken.
        for (int r = g->fixedRows(); r < g->rows() && row < 0; ++r)
            if (g->textMatrix(r, maingrid::colDetail) == rowText)
                row = r;
    }
    // An unknown name or text has left -1 and fails here too, before the focus or the current cell
    // is changed. Fixed rows are refused.
    if (col < 0 || col >= g->cols() || row < g->fixedRows() || row >= g->rows())
        return false;
    g->setFocus();
    g->setRow(row);
    g->setCol(col);
    return true;
}

void TestScript::press(QKeyCombination key, const QString& text)
{
    QWidget* target = w.focusWidget();
    if (!target || !target->isVisible())
        target = w.msfgMain;
    QKeyEvent down(QEvent::KeyPress, key.key(), key.keyboardModifiers(), text);
    // sendEvent returns only when the press has been handled, so the focus read next is already
    // the new one.
    QCoreApplication::sendEvent(target, &down);
    // The press may have moved the focus (the grid opens its editor): the release goes where a
    // user's release goes.
    QWidget* now = w.focusWidget() ? w.focusWidget() : target;
    QKeyEvent up(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), text);
    QCoreApplication::sendEvent(now, &up);
}

bool TestScript::tryAction(const QString& action)
{
    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const QString arg = action.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("open")) {
        // Done once the dialog has closed: a dialog still setting itself up may drop the choice.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(top);
            if (!d || !d->isVisible())
                continue;
            m_dialogSeen = true;
            // The typed name, as a user types it: a selection made while the dialog still reads
            // its folder can be lost.
            d->selectFile(arg);
            if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(arg);
            // Queued, so the dialog closes after this tick has returned and not inside the loop
            // over the windows.
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            return false;
        }
        // False until a dialog has been seen, which makes the action wait for it; true once that
        // dialog is no longer visible.
        return m_dialogSeen;
    }
    if (verb == QLatin1String("dump")) {
        if (!ready() || m_loadedWidthTicks == 0)
            return false;
        // Written under another name and renamed when complete, so a process waiting for the file
        // does not read half of it.
        QFile f(arg + QStringLiteral(".part"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true;
        f.write(describe().toUtf8());
        f.close();
        // QFile::rename does not replace an existing file, so an earlier dump has to go first.
        QFile::remove(arg);
        QFile::rename(arg + QStringLiteral(".part"), arg);
        return true;
    }
    if (verb == QLatin1String("click")) {
        if (!w.isVisible() || w.grid.openDBisBusy)
            return false;
        if (auto* b = w.findChild<QPushButton*>(arg))
            b->click();
        return true;
    }
    if (verb == QLatin1String("cell")) {
        if (!ready())
            return false;
        // A cell that is not found is reported and the script goes on; it is not tried again.
        if (!makeCellCurrent(arg))
            qWarning("test script: no cell %s", qPrintable(arg));
        return true;
    }
    if (verb == QLatin1String("type")) {
        if (!ready())
            return false;
        for (const QChar ch : arg) {
            // Printable Latin-1 characters have key codes of their own (upper case for letters).
            const int code = ch.unicode() > 0x20 && ch.unicode() < 0x7f ? ch.toUpper().unicode()
                                                                         : int(Qt::Key_unknown);
            // For "a" the key code is that of Key_A while the text stays "a". A space or an umlaut
            // goes out as Key_unknown, with its character only in the text. The focus is looked up
            // anew for each character.
            press(QKeyCombination(Qt::Key(code)), QString(ch));
        }
        return true;
    }
    if (verb == QLatin1String("key")) {
        if (!ready())
            return false;
        const QKeySequence seq = QKeySequence::fromString(arg);
        if (seq.isEmpty()) {
            qWarning("test script: unknown key %s", qPrintable(arg));
            return true;
        }
        // Only the first combination of a sequence is pressed.
        const QKeyCombination k = seq[0];
        QString text;
        // These keys carry a control character as their text on a real keyboard. The others, such
        // as Up or F2, are sent with empty text.
        switch (k.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: text = QStringLiteral("\r"); break;
        case Qt::Key_Tab: text = QStringLiteral("\t"); break;
        case Qt::Key_Escape: text = QStringLiteral("\x1b"); break;
        case Qt::Key_Backspace: text = QStringLiteral("\b"); break;
        default: break;
        }
        press(k, text);
        return true;
    }
    if (verb == QLatin1String("waitfile"))
        return QFile::exists(arg);
    if (verb == QLatin1String("reload")) {
        w.openDB(true);
        return true;
    }
    return true;   // an unknown action is skipped
}

} // namespace startup
