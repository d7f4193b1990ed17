// The script's reads of what the program shows, written to files: dump, grid, text, geometry,
// chart, place, shot, tip, screen and screens; and property, a wait for what a widget shows.
#include "testhooks/TestScript.h"

#include "charts/clsBackBuffer.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "testhooks/ScriptDumps.h"
#include "testhooks/ScriptWindows.h"
#include "testhooks/ShownCharts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace testhooks {

namespace {

// A line of the geometry files: what, then the rectangle's x, y, width and height, by tabs.
QString rectLine(const QString& what, const QRect& r)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(what).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

TestScript::Step TestScript::dumpWindow(const Action& a)
{
    if (a.arg.isEmpty())
        return Step::Refused;
    // Until all these checks pass, the dump would catch a window whose rows or column widths are
    // not final yet.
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
    // widgetNamed may set otherwise to tell waiting from refusal. A widget of another class gives
    // a null g just as a missing one does, and the same return serves both.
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
    // The first class that fits decides. A button's text is its stored caption, with the "&" that
    // marks a shortcut key still in it.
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

// Builds the file in steps: first the window, the widget inside it and the widget on the screen,
// then what a label, a chart, a grid or a list adds. Positions are moved into window coordinates
// with mapTo, except in the "global" line and in those of describeCellTexts, whose viewport line
// starts at 0,0.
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
        // QLabel keeps its margin inside the contents rectangle, so both are taken off before the
        // text is placed.
        const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                            -label->margin(), -label->margin());
        // A label aligns plain text by the text's own direction, rich text by its own.
        const bool plain = label->textFormat() == Qt::PlainText
                           || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
        // Hebrew plain text counts as right-to-left, which turns AlignLeft into the right side.
        // Where the room inside is 200 pixels wide, a text of 80 then starts 200 - 80 = 120 from
        // its left edge.
        const Qt::LayoutDirection direction = !plain ? label->layoutDirection()
                                              : label->text().isRightToLeft() ? Qt::RightToLeft
                                                                               : Qt::LeftToRight;
        // The text is measured as one line. visualAlignment returns an absolute alignment, so
        // alignedRect does not mirror it a second time.
        const QRect drawn = QStyle::alignedRect(direction, QStyle::visualAlignment(direction, label->alignment()),
                                                QSize(m.horizontalAdvance(label->text()), m.height()), inside);
        text += rectLine(QStringLiteral("text"), drawn.translated(label->mapTo(window, QPoint(0, 0))));
        if (const charts::clsBackBuffer* chart = script::shownChart(label)) {
            // The chart's rectangles are taken from the top left of the label's contents, so that
            // corner and the label's place in the window are added.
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
        // Heights are rounded to the nearest pixel: at 15 twips a pixel, a row of 250 twips gives
        // (250 + 7) / 15 = 17, not 16. A hidden row keeps its line with height 0, so no row number
        // is skipped.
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
    // A moving chart would give the areas of a passing frame, so its end is waited for.
    // writeGeometry then looks the label up again and does the remaining checks: that a path is
    // given and that the widget has settled.
    if (!chart || chart->isAnimating())
        return waitFor(QStringLiteral("a chart shown in \"%1\", not moving").arg(a.first));
    return writeGeometry(a);
}

TestScript::Step TestScript::writePlace(const Action& a)
{
    // Cut at the last blank, so the window's name may hold blanks but the path may not: "main
    // window out.txt" gives "main window" and "out.txt". A position of 0 or -1 means that the name
    // or the path is missing.
    const int cut = a.arg.lastIndexOf(QLatin1Char(' '));
    if (cut <= 0)
        return Step::Refused;
    QWidget* window = script::findWindow(a.arg.left(cut));
    if (!window || !window->screen())
        return waitForWidget(a.arg.left(cut));
    // All three are in screen coordinates; frameGeometry includes the title bar and borders, and
    // availableGeometry leaves out what the desktop reserves, such as a taskbar.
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
    // grab renders the window itself, so windows lying over it do not show, and its frame is
    // missing.
    return window->grab().save(a.arg.mid(cut + 1), "PNG") ? Step::Done : Step::Refused;
}

// "<widget> <place> <path>": the tooltip asked for over a place of a grid (its cell "R,C") or of
// a list (its entry's number); path receives the tooltip's text, empty when none shows.
TestScript::Step TestScript::writeToolTip(const Action& a)
{
    // Here the cut is at the first blank, so the path may hold blanks and the place may not.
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
        // "3,2" gives row 3 and column 2; a part that is no number becomes 0.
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
    // A tooltip still on show would be read below as the answer for this place. hideText does not
    // take it away at once, hence the wait.
    if (QToolTip::isVisible()) {   // a tooltip shown before: asked again once it is gone
        QToolTip::hideText();
        return waitFor(QStringLiteral("the tooltip shown before to go"));
    }
    // Sent to the viewport, whose coordinates the point is in. sendEvent returns after the event
    // was handled, so the tooltip can be read right after.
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
    // The first picture is taken at once, later ones when the interval has passed. With the window
    // in sight the interval no longer counts: at 200 ms, a call after 150 ms waits only while the
    // window is out of sight.
    if (m_shots > 0 && !inSight && m_lastShot.elapsed() < every)
        return waitFor(QStringLiteral("\"%1\" to come in sight").arg(until));
    // Counts up from 000, padded to three digits: prefix-000.png, then prefix-001.png.
    const QString path = prefix + QStringLiteral("-%1.png").arg(m_shots++, 3, 10, QLatin1Char('0'));
    if (!script::screenShot(w).save(path, "PNG"))
        return Step::Refused;
    m_lastShot.start();
    if (!inSight)
        return waitFor(QStringLiteral("\"%1\" to come in sight").arg(until));
    // Back to 0 so that the next series starts at 000 and takes its first picture at once.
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
    // A property the widget does not have reads as an empty text, so waiting for an empty value
    // then ends at once; a bool reads as "true" or "false".
    const QString shown = widget->property(property.toLatin1().constData()).toString();
    // The texts go in by one arg call, so a "%1" within a shown text is not filled in by a later
    // one.
    return shown == a.rest.section(QLatin1Char(' '), 1)
               ? Step::Done
               : waitFor(QStringLiteral("%1 of \"%2\" to be \"%3\" (it is \"%4\")")
                             .arg(property, a.first, a.rest.section(QLatin1Char(' '), 1), shown));
}

} // namespace testhooks
