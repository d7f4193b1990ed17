#include "testhooks/TestScript.h"

#include "charts/clsBackBuffer.h"
#include "model/GridSetup.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/PageScript.h"
#include "shell/PagePrinting.h"
#include "shell/Settling.h"
#include "shell/TestGates.h"
#include "shell/frmMain.h"
#include "startup/CommandChannel.h"
#include "testhooks/ScriptDumps.h"
#include "testhooks/ScriptWindows.h"
#include "testhooks/ShownCharts.h"
#include "startup/StartupController.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QHelpEvent>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <optional>

namespace testhooks {

namespace {

// How long one action may wait for its window, field or page: 10 s, or DUNMAR_SCRIPT_LIMIT_MS
// on a machine too busy for that.
int actionLimitMs()
{
    static const int limit = [] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("DUNMAR_SCRIPT_LIMIT_MS", &ok);
        return ok && ms > 0 ? ms : 10000;
    }();
    return limit;
}

struct Cell {
    int col = -1, row = -1;
};

// "<col> <row>" of the main grid: a column name or number, a row number or the detail text.
std::optional<Cell> findCell(const platform::FlexGrid& g, const QString& arg)
{
    static const QStringList names{QStringLiteral("kind"),   QStringLiteral("date"),
                                   QStringLiteral("confirm"), QStringLiteral("detail"),
                                   QStringLiteral("in"),     QStringLiteral("out"),
                                   QStringLiteral("type")};
    const QString colText = arg.section(QLatin1Char(' '), 0, 0);
    const QString rowText = arg.section(QLatin1Char(' '), 1);
    bool isNumber = false;
    Cell c;
    c.col = colText.toInt(&isNumber);
    if (!isNumber)
        c.col = names.contains(colText) ? model::colKind + int(names.indexOf(colText)) : -1;
    c.row = rowText.toInt(&isNumber);
    if (!isNumber) {
        c.row = -1;
        for (int r = g.fixedRows(); r < g.rows() && c.row < 0; ++r)
            if (g.textMatrix(r, model::colDetail) == rowText)
                c.row = r;
    }
    if (c.col < 0 || c.col >= g.cols() || c.row < g.fixedRows() || c.row >= g.rows())
        return std::nullopt;
    return c;
}

std::optional<platform::MsgResult> answerNamed(const QString& word)
{
    using platform::MsgResult;
    static const QList<QPair<QString, MsgResult>> words{
        {QStringLiteral("yes"), MsgResult::Yes},       {QStringLiteral("no"), MsgResult::No},
        {QStringLiteral("ok"), MsgResult::OK},         {QStringLiteral("cancel"), MsgResult::Cancel},
        {QStringLiteral("retry"), MsgResult::Retry},   {QStringLiteral("abort"), MsgResult::Abort},
        {QStringLiteral("ignore"), MsgResult::Ignore}};
    for (const auto& [name, result] : words)
        if (name == word)
            return result;
    return std::nullopt;
}

// The text a key sends, for the keys whose text the program reads.
QString keyText(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    default: return {};
    }
}

// A line of the geometry files: what, then the rectangle's x, y, width and height, by tabs.
QString rectLine(const QString& what, const QRect& r)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(what).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

TestScript* TestScript::startFromEnvironment(frmMain& window, const QStringList& arguments)
{
    platform::clock::startFromEnvironment();
    const QString path = qEnvironmentVariable("DUNMAR_TEST_SCRIPT");
    if (path.isEmpty())
        return nullptr;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    const bool second = !arguments.isEmpty() && arguments.first().startsWith(QLatin1String("new"));
    const QString role = second ? QStringLiteral("second:") : QStringLiteral("first:");
    QStringList actions;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.startsWith(role))
            continue;
        const QString action = line.mid(role.size()).trimmed();
        // Known before the run starts, so that the end of the load already sees it.
        if (action == QLatin1String("stay") && !second)
            startup::StartupController::install(window).stayAfterLoad = true;
        else
            actions << action;
    }
    return actions.isEmpty() ? nullptr : new TestScript(window, actions);
}

TestScript::TestScript(frmMain& window, const QStringList& actions)
    : QObject(&window), w(window), m_actions(actions)
{
    setObjectName(QStringLiteral("testScript"));
    script::watchShownCharts();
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
    m_since.start();
}

void TestScript::post(std::function<void()> act)
{
    m_posted = true;
    ++m_actsPosted;
    QTimer::singleShot(0, this, [self = QPointer<TestScript>(this), act = std::move(act)] {
        --self->m_actsPosted;
        self->m_actsUnderWay << QPointer<QWidget>(QApplication::activeModalWidget());
        act();
        if (!self)
            return;
        self->m_actsUnderWay.removeLast();
        self->m_actEndedAtTick = self->m_ticks;
    });
}

void TestScript::stop(const QString& action)
{
    const QString message = QStringLiteral("script: cannot ") + action;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    platform::appendToMessageLog(QStringLiteral("script"), message);
    m_actions.clear();
    m_timer.stop();
    shell::releaseAllGates();   // no work waits for a script that has stopped
}

void TestScript::tick()
{
    if (m_inTick)
        return;
    m_inTick = true;
    ++m_ticks;
    m_posted = false;
    while (!m_actions.isEmpty() && !m_posted) {
        const QString action = m_actions.first();
        const QString verb = action.section(QLatin1Char(' '), 0, 0);
        const QString arg = action.section(QLatin1Char(' '), 1);
        m_waitingFor.clear();
        m_refusal.clear();
        const Step step = tryAction(verb, arg);
        if (step == Step::Wait && (verb == QLatin1String("wait")
                                   || m_since.elapsed() < actionLimitMs()))
            break;
        if (step != Step::Done) {
            stop(action + (step == Step::Refused ? QStringLiteral(": refused (%1)")
                                                       .arg(m_refusal.isEmpty() ? QStringLiteral("a word or argument it does not take")
                                                                                : m_refusal)
                                                 : QStringLiteral(": gave up after %1 ms waiting for %2")
                                                       .arg(actionLimitMs())
                                                       .arg(m_waitingFor.isEmpty() ? QStringLiteral("its state")
                                                                                   : m_waitingFor)));
            break;
        }
        m_actions.removeFirst();
        ++m_actionSerial;
        m_since.start();
        m_dialogSeen = m_webAsked = m_webAnswered = false;
    }
    if (m_actions.isEmpty())
        m_timer.stop();
    m_inTick = false;
}

bool TestScript::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &w && event->type() == QEvent::Show && !m_firstShownSize.isValid())
        m_firstShownSize = w.size();
    return QObject::eventFilter(watched, event);
}

bool TestScript::ready() const
{
    return notReadyReason().isEmpty();
}

QString TestScript::notReadyReason() const
{
    // Timer3 ends the start-up by giving the grid the focus, which would close an open editor.
    if (!w.isVisible())
        return QStringLiteral("the main window to show");
    if (w.Timer3->isActive())
        return QStringLiteral("the start-up to end (Timer3)");
    if (w.Timer4->isActive())
        return QStringLiteral("the start-up to end (Timer4)");
    if (w.grid.openDBisBusy)
        return QStringLiteral("the load of the file to end (openDBisBusy)");
    if (!w.grid.isLoaded)
        return QStringLiteral("a file to be loaded (isLoaded)");
    return {};
}

TestScript::Step TestScript::waitFor(const QString& what) const
{
    m_waitingFor = what;
    return Step::Wait;
}

TestScript::Step TestScript::waitForWidget(const QString& name) const
{
    return waitFor(QStringLiteral("a widget or window named \"%1\" (none found, or not of the kind the action needs)").arg(name));
}

TestScript::Step TestScript::refuse(const QString& why) const
{
    m_refusal = why;
    return Step::Refused;
}

QWidget* TestScript::widgetNamed(const QString& name, script::Use use, Step& otherwise) const
{
    const script::Found found = script::findWidget(name, use);
    otherwise = found.clash.isEmpty() ? waitForWidget(name) : refuse(found.clash);
    return found.widget();
}

TestScript::Step TestScript::waitForReady() const
{
    const QString notReady = notReadyReason();
    if (!notReady.isEmpty())
        return waitFor(notReady);
    return waitFor(QStringLiteral("a modal dialog to close (\"%1\" is open)")
                       .arg(QApplication::activeModalWidget() ? QApplication::activeModalWidget()->windowTitle()
                                                              : QString()));
}

bool TestScript::actUnderWay() const
{
    // The last act started is still being handled (it yielded to the event loop meanwhile),
    // unless it waits for the user in a modal dialog it opened, or at a gate a test holds.
    if (m_actsUnderWay.isEmpty() || shell::workWaitsAtGate())
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == m_actsUnderWay.last();
}

bool TestScript::settled(const QWidget& widget) const
{
    // A tick may run in the same pass of the event loop as the act before it, once that act has
    // returned: a dialog it closed has not yet returned to the code that opened it, and what the
    // act queued has not run. The next tick comes after them.
    if (m_ticks <= m_actEndedAtTick + 1) {
        m_waitingFor = QStringLiteral("the last act's queued work to run (the next tick)");
        return false;
    }
    if (const QString unsettled = shell::unsettledReason(widget); !unsettled.isEmpty()) {
        m_waitingFor = QStringLiteral("\"%1\" to settle: %2").arg(widget.window()->objectName(), unsettled);
        return false;
    }
    if (&widget == w.msfgMain && !ready()) {
        m_waitingFor = notReadyReason();
        return false;
    }
    return true;
}

TestScript::Step TestScript::tryAction(const QString& verb, const QString& arg)
{
    static const QHash<QString, Verb> verbs{
        {QStringLiteral("dump"), &TestScript::dumpWindow},
        {QStringLiteral("grid"), &TestScript::dumpGrid},
        {QStringLiteral("text"), &TestScript::dumpText},
        {QStringLiteral("geometry"), &TestScript::writeGeometry},
        {QStringLiteral("chart"), &TestScript::writeChartGeometry},
        {QStringLiteral("place"), &TestScript::writePlace},
        {QStringLiteral("shot"), &TestScript::writeShot},
        {QStringLiteral("tip"), &TestScript::writeToolTip},
        {QStringLiteral("screen"), &TestScript::writeScreen},
        {QStringLiteral("screens"), &TestScript::writeScreens},
        {QStringLiteral("property"), &TestScript::waitForProperty},
        {QStringLiteral("click"), &TestScript::clickWidget},
        {QStringLiteral("menu"), &TestScript::chooseMenuItem},
        {QStringLiteral("focus"), &TestScript::giveFocus},
        {QStringLiteral("type"), &TestScript::pressKeys},
        {QStringLiteral("key"), &TestScript::pressKeys},
        {QStringLiteral("open"), &TestScript::acceptFileDialog},
        {QStringLiteral("answer"), &TestScript::answerNextMessage},
        {QStringLiteral("word"), &TestScript::writeCommandWord},
        {QStringLiteral("cell"), &TestScript::makeCellCurrent},
        {QStringLiteral("dblclick"), &TestScript::doubleClick},
        {QStringLiteral("mark"), &TestScript::clickMark},
        {QStringLiteral("select"), &TestScript::selectLines},
        {QStringLiteral("window"), &TestScript::waitForWindow},
        {QStringLiteral("loaded"), &TestScript::waitForLoad},
        {QStringLiteral("gone"), &TestScript::waitUntilGone},
        {QStringLiteral("waitfile"), &TestScript::waitForFile},
        {QStringLiteral("wait"), &TestScript::waitMs},
        {QStringLiteral("hold"), &TestScript::holdOrReleaseGate},
        {QStringLiteral("release"), &TestScript::holdOrReleaseGate},
        {QStringLiteral("reload"), &TestScript::reloadFile},
        {QStringLiteral("fail"), &TestScript::throwDbFailure},
        {QStringLiteral("printto"), &TestScript::printNextTo},
        {QStringLiteral("browse"), &TestScript::browsePage},
        {QStringLiteral("page"), &TestScript::tryWebAction},
        {QStringLiteral("js"), &TestScript::tryWebAction},
        {QStringLiteral("waitpage"), &TestScript::tryWebAction},
    };
    // The acts: each starts once the one before it has been handled.
    static const QSet<QString> acts{
        QStringLiteral("click"), QStringLiteral("menu"),     QStringLiteral("focus"),  QStringLiteral("type"),
        QStringLiteral("key"),   QStringLiteral("word"),     QStringLiteral("cell"),   QStringLiteral("dblclick"),
        QStringLiteral("mark"),  QStringLiteral("select"),   QStringLiteral("reload"), QStringLiteral("fail"),
        QStringLiteral("browse")};
    const auto found = verbs.constFind(verb);
    if (found == verbs.constEnd())
        return Step::Refused;
    if (acts.contains(verb) && actUnderWay())
        return waitFor(QStringLiteral("the act before it to be handled (it is still under way)"));
    const Action action{verb, arg, arg.section(QLatin1Char(' '), 0, 0), arg.section(QLatin1Char(' '), 1)};
    return (this->*found.value())(action);
}

// ---- what the program shows, written to files

TestScript::Step TestScript::dumpWindow(const Action& a)
{
    if (a.arg.isEmpty())
        return Step::Refused;
    if (!w.isVisible() || w.Timer4->isActive() || w.grid.openDBisBusy
        || m_loadedWidthTicks == 0)
        return waitFor(QStringLiteral("the main window to be shown and loaded, its column widths set"));
    if (!settled(w))
        return Step::Wait;
    return script::writeWhole(a.arg, script::describeWindow(w, m_firstShownSize)) ? Step::Done : Step::Refused;
}

TestScript::Step TestScript::dumpGrid(const Action& a)
{
    if (a.rest.isEmpty())
        return Step::Refused;
    Step otherwise = Step::Wait;
    auto* g = qobject_cast<platform::FlexGrid*>(widgetNamed(a.first, script::Use::Read, otherwise));
    if (!g)
        return otherwise;
    if (!settled(*g))
        return Step::Wait;
    return script::writeWhole(a.rest, script::describeGrid(*g)) ? Step::Done : Step::Refused;
}

TestScript::Step TestScript::dumpText(const Action& a)
{
    if (a.rest.isEmpty())
        return Step::Refused;
    Step otherwise = Step::Wait;
    QWidget* widget = widgetNamed(a.first, script::Use::Read, otherwise);
    if (!widget)
        return otherwise;
    if (!settled(*widget))
        return Step::Wait;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        text = edit->text();
    else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        text = items.join(QLatin1Char('\n'));
    } else
        return waitFor(QStringLiteral("\"%1\" to be a label, button, text box or list").arg(a.first));
    return script::writeWhole(a.rest, text) ? Step::Done : Step::Refused;
}

TestScript::Step TestScript::writeGeometry(const Action& a)
{
    if (a.rest.isEmpty())
        return Step::Refused;
    Step otherwise = Step::Wait;
    QWidget* widget = widgetNamed(a.first, script::Use::Read, otherwise);
    if (!widget)
        return otherwise;
    if (!settled(*widget))
        return Step::Wait;
    QWidget* window = widget->window();
    QString text = rectLine(QStringLiteral("window"), window->rect())
                   + rectLine(QStringLiteral("widget"), QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()))
                   + rectLine(QStringLiteral("global"), QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QFontMetrics m(label->font());
        const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                            -label->margin(), -label->margin());
        // A label aligns plain text by the text's own direction, rich text by its own.
        const bool plain = label->textFormat() == Qt::PlainText
                           || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
        const Qt::LayoutDirection direction = !plain ? label->layoutDirection()
                                              : label->text().isRightToLeft() ? Qt::RightToLeft
                                                                               : Qt::LeftToRight;
        const QRect drawn = QStyle::alignedRect(direction, QStyle::visualAlignment(direction, label->alignment()),
                                                QSize(m.horizontalAdvance(label->text()), m.height()), inside);
        text += rectLine(QStringLiteral("text"), drawn.translated(label->mapTo(window, QPoint(0, 0))));
        if (const charts::clsBackBuffer* chart = script::shownChart(label)) {
            const QPoint at = label->contentsRect().topLeft() + label->mapTo(window, QPoint(0, 0));
            text += rectLine(QStringLiteral("plot"), chart->plotArea().translated(at));
            text += rectLine(QStringLiteral("title"), chart->titleArea().translated(at));
            const QVector<QRect>& figures = chart->valueAxisTexts();
            for (int i = 0; i < figures.size(); ++i)
                text += rectLine(QStringLiteral("figure%1").arg(i), figures[i].translated(at));
        }
    }
    if (auto* g = qobject_cast<platform::FlexGrid*>(widget)) {
        const QPoint origin = g->viewport()->mapTo(window, QPoint(0, 0));
        for (int r = 0; r < g->rows(); ++r)
            text += rectLine(QStringLiteral("row%1").arg(r),
                         QRect(origin.x(), origin.y() + g->rowPos(r) / platform::twipsPerPixel,
                               g->viewport()->width(),
                               (g->rowHeight(r) + platform::twipsPerPixel / 2) / platform::twipsPerPixel));
        text += script::describeCellTexts(*g);
    }
    if (auto* list = qobject_cast<QListWidget*>(widget))
        text += script::describeListTexts(*list);
    return script::writeWhole(a.rest, text) ? Step::Done : Step::Refused;
}

TestScript::Step TestScript::writeChartGeometry(const Action& a)
{
    Step otherwise = Step::Wait;
    const auto* box = qobject_cast<QLabel*>(widgetNamed(a.first, script::Use::Read, otherwise));
    if (otherwise == Step::Refused)
        return otherwise;
    const charts::clsBackBuffer* chart = box ? script::shownChart(box) : nullptr;
    if (!chart || chart->isAnimating())
        return waitFor(QStringLiteral("a chart shown in \"%1\", not moving").arg(a.first));
    return writeGeometry(a);
}

TestScript::Step TestScript::writePlace(const Action& a)
{
    const int cut = a.arg.lastIndexOf(QLatin1Char(' '));
    if (cut <= 0)
        return Step::Refused;
    QWidget* window = script::findWindow(a.arg.left(cut));
    if (!window || !window->screen())
        return waitForWidget(a.arg.left(cut));
    return script::writeWhole(a.arg.mid(cut + 1),
                              rectLine(QStringLiteral("window"), window->frameGeometry())
                                  + rectLine(QStringLiteral("main"), w.frameGeometry())
                                  + rectLine(QStringLiteral("screen"), window->screen()->availableGeometry()))
               ? Step::Done
               : Step::Refused;
}

TestScript::Step TestScript::writeShot(const Action& a)
{
    const int cut = a.arg.lastIndexOf(QLatin1Char(' '));
    if (cut <= 0)
        return Step::Refused;
    QWidget* window = script::findWindow(a.arg.left(cut));
    if (!window)
        return waitForWidget(a.arg.left(cut));
    return window->grab().save(a.arg.mid(cut + 1), "PNG") ? Step::Done : Step::Refused;
}

// "<widget> <place> <path>": the tooltip asked for over a place of a grid (its cell "R,C") or of
// a list (its entry's number); path receives the tooltip's text, empty when none shows.
TestScript::Step TestScript::writeToolTip(const Action& a)
{
    const QString place = a.rest.section(QLatin1Char(' '), 0, 0);
    const QString path = a.rest.section(QLatin1Char(' '), 1);
    if (place.isEmpty() || path.isEmpty())
        return Step::Refused;
    Step otherwise = Step::Wait;
    auto* area = qobject_cast<QAbstractScrollArea*>(widgetNamed(a.first, script::Use::Read, otherwise));
    if (!area)
        return otherwise;
    if (!settled(*area))
        return Step::Wait;
    QPoint at;
    if (auto* g = qobject_cast<platform::FlexGrid*>(area)) {
        const bool current = place == QLatin1String("current");
        const int r = current ? g->row() : place.section(QLatin1Char(','), 0, 0).toInt();
        const int c = current ? g->col() : place.section(QLatin1Char(','), 1).toInt();
        if (!g->rowIsVisible(r) || g->colRectPx(c).width() <= 0)
            return waitFor(QStringLiteral("cell %1 to be visible").arg(place));
        at = QPoint(g->colRectPx(c).center().x(), (g->rowPos(r) + g->rowHeight(r) / 2) / platform::twipsPerPixel);
    } else if (auto* list = qobject_cast<QListWidget*>(area)) {
        QListWidgetItem* item = list->item(place.toInt());
        if (!item)
            return waitFor(QStringLiteral("entry %1 of the list").arg(place));
        at = list->visualItemRect(item).center();
    } else {
        return Step::Refused;
    }
    if (QToolTip::isVisible()) {   // a tooltip shown before: asked again once it is gone
        QToolTip::hideText();
        return waitFor(QStringLiteral("the tooltip shown before to go"));
    }
    QHelpEvent help(QEvent::ToolTip, at, area->viewport()->mapToGlobal(at));
    QApplication::sendEvent(area->viewport(), &help);
    QTextDocument tip;
    tip.setHtml(QToolTip::isVisible() ? QToolTip::text() : QString());
    return script::writeWhole(path, tip.toPlainText()) ? Step::Done : Step::Refused;
}

TestScript::Step TestScript::writeScreen(const Action& a)
{
    return !a.arg.isEmpty() && script::screenShot(w).save(a.arg, "PNG") ? Step::Done : Step::Refused;
}

TestScript::Step TestScript::writeScreens(const Action& a)
{
    // "<ms> <window> <path prefix>"
    bool ok = false;
    const int every = a.arg.section(QLatin1Char(' '), 0, 0).toInt(&ok);
    const QString until = a.arg.section(QLatin1Char(' '), 1, 1);
    const QString prefix = a.arg.section(QLatin1Char(' '), 2);
    if (!ok || every <= 0 || until.isEmpty() || prefix.isEmpty())
        return Step::Refused;
    const QWidget* window = script::findWindow(until);
    const bool inSight = window && script::inSight(*window);
    if (m_shots > 0 && !inSight && m_lastShot.elapsed() < every)
        return waitFor(QStringLiteral("\"%1\" to come in sight").arg(until));
    const QString path = prefix + QStringLiteral("-%1.png").arg(m_shots++, 3, 10, QLatin1Char('0'));
    if (!script::screenShot(w).save(path, "PNG"))
        return Step::Refused;
    m_lastShot.start();
    if (!inSight)
        return waitFor(QStringLiteral("\"%1\" to come in sight").arg(until));
    m_shots = 0;
    return Step::Done;
}

TestScript::Step TestScript::waitForProperty(const Action& a)
{
    const QString property = a.rest.section(QLatin1Char(' '), 0, 0);
    if (property.isEmpty())
        return Step::Refused;
    Step otherwise = Step::Wait;
    QWidget* widget = widgetNamed(a.first, script::Use::Read, otherwise);
    if (!widget)
        return otherwise;
    const QString shown = widget->property(property.toLatin1().constData()).toString();
    return shown == a.rest.section(QLatin1Char(' '), 1)
               ? Step::Done
               : waitFor(QStringLiteral("%1 of \"%2\" to be \"%3\" (it is \"%4\")")
                             .arg(property, a.first, a.rest.section(QLatin1Char(' '), 1), shown));
}

// ---- a user's acts: clicks, keys, dialogs, command words

TestScript::Step TestScript::clickWidget(const Action& a)
{
    Step otherwise = Step::Wait;
    QWidget* target = widgetNamed(a.arg, script::Use::Act, otherwise);
    auto* b = qobject_cast<QAbstractButton*>(target);
    // A drawn button of a task pane: a widget that raises Click() when pressed and released.
    const bool drawnButton = !b && target && target->metaObject()->indexOfSignal("Click()") >= 0;
    if (!b && !drawnButton)
        return otherwise;
    if (w.isAncestorOf(target) && w.grid.openDBisBusy)
        return waitFor(QStringLiteral("the load of the file to end (openDBisBusy)"));
    post([target = QPointer<QWidget>(target), b] {
        if (!target)
            return;
        if (b) {
            b->click();
            return;
        }
        const QPointF at = QRectF(target->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        if (target)
            QCoreApplication::sendEvent(target, &release);
    });
    return Step::Done;
}

TestScript::Step TestScript::chooseMenuItem(const Action& a)
{
    const script::Found found = script::findMenuItem(a.arg);
    if (!found.clash.isEmpty())
        return refuse(found.clash);
    QAction* item = found.as<QAction>();
    // The main window's commands act on the loaded file, as a user can only reach them then, and
    // once the start-up has ended: its last step activates the main window and gives the grid
    // the focus, which would take them from a dialog the command opened.
    if (!item)
        return waitFor(QStringLiteral("a menu item \"%1\" that can be chosen").arg(a.arg));
    if (w.grid.openDBisBusy || (item->parent() == &w && !ready()))
        return waitForReady();
    post([item = QPointer<QAction>(item)] {
        if (item)
            item->trigger();
    });
    return Step::Done;
}

TestScript::Step TestScript::giveFocus(const Action& a)
{
    Step otherwise = Step::Wait;
    QWidget* target = widgetNamed(a.arg, script::Use::Act, otherwise);
    if (otherwise == Step::Refused)
        return otherwise;
    // A web view takes the focus in its page (its focus proxy), once it has one.
    const QWidget* taker = target && target->focusProxy() ? target->focusProxy() : target;
    if (!taker || taker->focusPolicy() == Qt::NoFocus)
        return waitFor(QStringLiteral("a widget named \"%1\" that takes the focus").arg(a.arg));
    post([target = QPointer<QWidget>(target)] {
        if (!target)
            return;
        target->window()->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
    });
    return Step::Done;
}

TestScript::Step TestScript::pressKeys(const Action& a)
{
    QList<QPair<QKeyCombination, QString>> keys;
    if (a.verb == QLatin1String("type")) {
        for (const QChar ch : a.arg) {
            // Printable Latin-1 characters have key codes of their own (upper case for
            // letters).
            const int code = ch.unicode() > 0x20 && ch.unicode() < 0x7f
                                 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
            keys.append({QKeyCombination(Qt::Key(code)), QString(ch)});
        }
    } else {
        const QKeySequence seq = QKeySequence::fromString(a.arg);
        if (seq.isEmpty())
            return Step::Refused;
        keys.append({seq[0], keyText(seq[0].key())});
    }
    // Into the main window only once it is loaded and started; Esc also while it loads
    // (the way out then).
    QWidget* target = script::keyTarget(w);
    const bool wayOut = a.verb == QLatin1String("key") && keys.first().first == QKeyCombination(Qt::Key_Escape)
                        && w.grid.openDBisBusy;
    if (!target)
        return waitFor(QStringLiteral("a widget to take the keys"));
    if (target->window() == &w && !ready() && !wayOut)
        return waitForReady();
    post([this, keys] {
        for (const auto& [key, text] : keys)
            if (QWidget* target = script::keyTarget(w))
                script::press(target, key, text);
    });
    return Step::Done;
}

TestScript::Step TestScript::acceptFileDialog(const Action& a)
{
    // Done once the dialog has closed: a dialog still setting itself up may drop the choice.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QFileDialog*>(top);
        if (!d || !d->isVisible())
            continue;
        m_dialogSeen = true;
        // The typed name, as a user types it: a selection made while the dialog still reads
        // its folder can be lost.
        d->selectFile(a.arg);
        if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(a.arg);
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        return waitFor(QStringLiteral("the file dialog to close on its choice"));
    }
    return m_dialogSeen ? Step::Done : waitFor(QStringLiteral("a file dialog to show"));
}

TestScript::Step TestScript::answerNextMessage(const Action& a)
{
    const std::optional<platform::MsgResult> result = answerNamed(a.first);
    if (!result)
        return Step::Refused;
    platform::queueAnswer({*result, a.rest.isEmpty() ? QString() : a.rest});
    return Step::Done;
}

TestScript::Step TestScript::writeCommandWord(const Action& a)
{
    startup::CommandChannel* channel = startup::CommandChannel::of(w);
    if (!channel || a.arg.isEmpty())
        return waitFor(QStringLiteral("the command channel of the main window"));
    post([channel = QPointer<startup::CommandChannel>(channel), arg = a.arg] {
        if (channel)
            channel->onText(arg);
    });
    return Step::Done;
}

// ---- the main grid's cells and lines

TestScript::Step TestScript::makeCellCurrent(const Action& a)
{
    if (!ready() || QApplication::activeModalWidget())
        return waitForReady();
    const std::optional<Cell> c = findCell(*w.msfgMain, a.arg);
    if (!c)
        return waitFor(QStringLiteral("cell \"%1\" of the main grid").arg(a.arg));
    post([this, c = *c] {
        platform::FlexGrid* g = w.msfgMain;
        g->setFocus();
        g->setRow(c.row);
        g->setCol(c.col);
    });
    return Step::Done;
}

TestScript::Step TestScript::doubleClick(const Action& a)
{
    Step otherwise = Step::Wait;
    QWidget* target = widgetNamed(a.first, script::Use::Act, otherwise);
    if (otherwise == Step::Refused)
        return otherwise;
    if (a.rest.isEmpty()) {
        auto* field = qobject_cast<QLineEdit*>(target);
        if (!field)
            return waitFor(QStringLiteral("an enabled text box named \"%1\"").arg(a.first));
        post([field = QPointer<QLineEdit>(field)] {
            if (!field)
                return;
            field->setFocus(Qt::MouseFocusReason);
            const QPoint at = field->rect().center();
            QMouseEvent e(QEvent::MouseButtonDblClick, at, field->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &e);
        });
        return Step::Done;
    }
    auto* g = qobject_cast<platform::FlexGrid*>(target);
    bool ok = a.rest == QLatin1String("current");   // the row of the current cell
    const int row = ok ? (g ? g->row() : -1) : a.rest.toInt(&ok);
    if (!ok)
        return Step::Refused;
    if (!g)
        return otherwise;
    if (!ready() || QApplication::activeModalWidget())
        return waitForReady();
    if (row < 0 || row >= g->rows())
        return waitFor(QStringLiteral("row %1 of \"%2\"").arg(row).arg(a.first));
    post([g, row] {
        g->setFocus();
        g->setRow(row);
        emit g->DblClick();
    });
    return Step::Done;
}

TestScript::Step TestScript::clickMark(const Action& a)
{
    // "<grid> <row>": a click in the row's mark cell, pressed and released there.
    if (!ready() || QApplication::activeModalWidget())
        return waitForReady();
    Step otherwise = Step::Wait;
    auto* g = qobject_cast<platform::FlexGrid*>(widgetNamed(a.first, script::Use::Act, otherwise));
    if (otherwise == Step::Refused)
        return otherwise;
    const std::optional<Cell> c = g ? findCell(*g, QStringLiteral("1 ") + a.rest) : std::nullopt;
    if (!g || !c || g->rowHeight(c->row) <= 0)
        return waitFor(QStringLiteral("a shown, enabled grid with the row \"%1\"").arg(a.arg));
    post([g, c = *c] {
        g->setTopRow(c.row);
        g->setRow(c.row);
        g->setCol(model::colMark);
        const QPoint at((g->cellLeft() + g->cellWidth() / 2) / platform::twipsPerPixel,
                        (g->cellTop() + g->cellHeight() / 2) / platform::twipsPerPixel);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(g->viewport(), &e);
        }
    });
    return Step::Done;
}

TestScript::Step TestScript::selectLines(const Action& a)
{
    if (!ready() || QApplication::activeModalWidget())
        return waitForReady();
    const QString kindAt = QStringLiteral("kind ");
    const auto from = findCell(*w.msfgMain, kindAt + a.arg.section(QLatin1Char(' '), 0, 0));
    const auto to = findCell(*w.msfgMain, kindAt + a.arg.section(QLatin1Char(' '), 1, 1));
    if (!from || !to)
        return waitFor(QStringLiteral("the lines \"%1\" of the main grid").arg(a.arg));
    post([this, from = from->row, to = to->row] {
        platform::FlexGrid* g = w.msfgMain;
        g->setFocus();
        g->setRow(from);
        g->setCol(model::colKind);
        g->setRowSel(to);
        g->setColSel(g->cols() - 1);
    });
    return Step::Done;
}

// ---- waits and the run's own controls

TestScript::Step TestScript::waitForWindow(const Action& a)
{
    return script::findWindow(a.arg) ? Step::Done : waitForWidget(a.arg);
}

TestScript::Step TestScript::waitForLoad(const Action&)
{
    return ready() ? Step::Done : waitForReady();
}

TestScript::Step TestScript::waitUntilGone(const Action& a)
{
    // Gone when nothing holds the name, however many held it.
    return script::findWindow(a.arg) || script::findWidget(a.arg, script::Use::Read).held
               ? waitFor(QStringLiteral("\"%1\" to go").arg(a.arg))
               : Step::Done;
}

TestScript::Step TestScript::waitForFile(const Action& a)
{
    return QFile::exists(a.arg) ? Step::Done : waitFor(QStringLiteral("the file %1").arg(a.arg));
}

TestScript::Step TestScript::waitMs(const Action& a)
{
    bool ok = false;
    const int ms = a.arg.toInt(&ok);
    if (!ok || ms < 0)
        return Step::Refused;
    return m_since.elapsed() >= ms ? Step::Done : Step::Wait;
}

TestScript::Step TestScript::holdOrReleaseGate(const Action& a)
{
    if (a.arg.isEmpty())
        return Step::Refused;
    if (a.verb == QLatin1String("hold"))
        shell::holdGate(a.arg);
    else
        shell::releaseGate(a.arg);
    return Step::Done;
}

TestScript::Step TestScript::reloadFile(const Action&)
{
    if (!ready())
        return waitForReady();
    post([this] { w.openDB(true); });
    return Step::Done;
}

TestScript::Step TestScript::throwDbFailure(const Action& a)
{
    bool ok = false;
    const int code = a.arg.toInt(&ok);
    if (!ok || code <= 0)
        return Step::Refused;
    post([code] { throw platform::DbError(QStringLiteral("failure of the test script"), false, code); });
    return Step::Done;
}

TestScript::Step TestScript::printNextTo(const Action& a)
{
    if (a.arg.isEmpty())
        return Step::Refused;
    shell::printNextTo(a.arg);
    return Step::Done;
}

// ---- web views

TestScript::Step TestScript::browsePage(const Action& a)
{
    if (a.rest.isEmpty())
        return Step::Refused;
    Step otherwise = Step::Wait;
    auto* view = qobject_cast<QWebEngineView*>(widgetNamed(a.first, script::Use::Show, otherwise));
    if (!view)
        return otherwise;
    if (!ready())
        return waitForReady();
    post([view = QPointer<QWebEngineView>(view), path = a.rest] {
        if (!view)
            return;
        view->load(QUrl::fromLocalFile(path));
        view->show();
        view->raise();
    });
    return Step::Done;
}

TestScript::Step TestScript::tryWebAction(const Action& a)
{
    const QString& verb = a.verb;
    const QString& name = a.first;
    const QString& rest = a.rest;
    if (rest.isEmpty())
        return Step::Refused;
    if (m_webAsked) {
        // A script whose click opens a modal dialog gets its answer only once the dialog has
        // closed: like a click, it is done when the dialog opens, so the next actions can act in it.
        if (verb == QLatin1String("js") && !m_webAnswered && QApplication::activeModalWidget()
            && QApplication::activeModalWidget() != m_modalAtAsk)
            return Step::Done;
        return m_webAnswered ? Step::Done
               : waitFor(verb == QLatin1String("waitpage")
                             ? QStringLiteral("the page of \"%1\" to hold \"%2\"").arg(name, rest)
                             : QStringLiteral("the page of \"%1\" to answer").arg(name));
    }
    // Reading a page is no input: a page of a disabled window is read too.
    Step otherwise = Step::Wait;
    auto* view = qobject_cast<QWebEngineView*>(
        widgetNamed(name, verb == QLatin1String("js") ? script::Use::Act : script::Use::Read, otherwise));
    if (!view)
        return otherwise;
    // A page is read once it has loaded and its window has settled.
    if (verb == QLatin1String("page") && view->page()->isLoading())
        return waitFor(QStringLiteral("the page of \"%1\" to load").arg(name));
    if (verb == QLatin1String("page") && !settled(*view))
        return Step::Wait;
    m_webAsked = true;
    m_modalAtAsk = QApplication::activeModalWidget();
    if (verb == QLatin1String("waitpage")) {
        platform::readPageHtml(view->page(), m_life, [this, text = rest](const QString& html) {
            if (html.contains(text))
                m_webAnswered = true;
            else
                m_webAsked = false;   // asked again at a later tick
        });
    } else if (verb == QLatin1String("page")) {
        platform::readPageHtml(view->page(), m_life, [this, path = rest](const QString& html) {
            if (script::writeWhole(path, html))
                m_webAnswered = true;
        });
    } else {
        // The answer of a script that was done when its dialog opened arrives during a later
        // action: it answers nothing then.
        platform::runPageScript(view->page(), rest, m_life, [this, serial = m_actionSerial](const QVariant&) {
            if (m_actionSerial == serial)
                m_webAnswered = true;
        });
    }
    return waitFor(verb == QLatin1String("waitpage")
                       ? QStringLiteral("the page of \"%1\" to hold \"%2\"").arg(name, rest)
                       : QStringLiteral("the page of \"%1\" to answer").arg(name));
}

} // namespace testhooks
