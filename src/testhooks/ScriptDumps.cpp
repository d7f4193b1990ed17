/*
 * Turns the main window, a grid or a list into lines of tab-separated text, and puts such a text
 * on disk. The describe functions take const objects and return a string; writeWhole is the step
 * that touches a file. They read what is drawn, such as shown colours and cut texts, beside what
 * is stored. Sizes come in two units: column widths and the grid's width in twips, window sizes
 * and text rectangles in pixels.
 */
#include "testhooks/ScriptDumps.h"

#include "model/GridSetup.h"
#include "platform/FittedItemDelegate.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

namespace testhooks::script {

QString describeWindow(const frmMain& window, QSize firstShown)
{
    const auto sizeText = [](QSize s) {
        return QString::number(s.width()) + QLatin1Char('x') + QString::number(s.height());
    };
    QString out = QStringLiteral("pid\t") + QString::number(QCoreApplication::applicationPid())
                  + QLatin1Char('\n');
    out += QStringLiteral("label\t") + window.lblNewLines->text() + QLatin1Char('\n');
    QStringList buttons;
    // isVisible is also false while the window itself is hidden, so the list is then empty.
    for (QPushButton* b : {window.cmdOK, window.cmdCancel, window.cmdDelAll}) {
        if (b->isVisible())
            buttons << b->objectName() + QLatin1Char('=') + b->text();
    }
    out += QStringLiteral("buttons\t") + buttons.join(QLatin1Char(';')) + QLatin1Char('\n');
    out += QStringLiteral("firstshown\t") + sizeText(firstShown) + QLatin1Char('\n');
    out += QStringLiteral("size\t") + sizeText(window.size()) + QLatin1Char('\n');
    const platform::FlexGrid* g = window.msfgMain;
    QStringList widths;
    for (int c = 0; c < g->cols(); ++c)
        widths << QString::number(g->colWidth(c));
    // Converted to twips, the unit of the column widths that follow: 600 pixels at 15 twips each
    // give 9000.
    out += QStringLiteral("grid\t") + QString::number(g->width() * platform::twipsPerPixel)
           + QLatin1Char('\n');
    out += QStringLiteral("widths\t") + widths.join(QLatin1Char('\t')) + QLatin1Char('\n');
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    out += QStringLiteral("screen\t") + QString::number(screen ? screen->size().width() : 0)
           + QLatin1Char('\n');
    // Starts below row 0, and keeps hidden rows, which describeGrid leaves out.
    for (int r = 1; r < g->rows(); ++r) {
        out += QStringLiteral("row\t") + g->textMatrix(r, model::colKind) + QLatin1Char('\t')
               + g->textMatrix(r, model::colDate) + QLatin1Char('\t')
               + g->textMatrix(r, model::colDetail) + QLatin1Char('\t')
               + g->textMatrix(r, model::colIn) + QLatin1Char('\t')
               + g->textMatrix(r, model::colOut) + QLatin1Char('\t')
               + g->shownBackColor(r, model::colIn).name(QColor::HexRgb) + QLatin1Char('\t')
               + g->shownBackColor(r, model::colOut).name(QColor::HexRgb) + QLatin1Char('\n');
    }
    return out;
}

QString describeGrid(const platform::FlexGrid& grid)
{
    QStringList widths{QStringLiteral("widths")};
    for (int c = 0; c < grid.cols(); ++c)
        widths << QString::number(grid.colWidth(c));
    QString out = widths.join(QLatin1Char('\t')) + QLatin1Char('\n');
    // A grid whose columns are all fixed has no data column, and its last column stands in: 3
    // fixed of 3 gives min(3, 2) = 2, still a valid index.
    const int firstData = std::min(grid.fixedCols(), grid.cols() - 1);
    for (int r = 0; r < grid.rows(); ++r) {
        if (grid.rowHeight(r) == 0)
            continue;
        QStringList cells;
        for (int c = 0; c < grid.cols(); ++c)
            cells << grid.textMatrix(r, c);
        cells << grid.shownBackColor(r, firstData).name(QColor::HexRgb);
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

QString describeCellTexts(const platform::FlexGrid& grid)
{
    constexpr int margin = platform::FlexGrid::textMarginPx;   // the cell draws its text that far inside each edge
    const auto line = [](const QString& what, const QRect& r) {
        return QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(what).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QString out = line(QStringLiteral("viewport"), grid.viewport()->rect());
    for (int r = 0; r < grid.rows(); ++r) {
        if (grid.rowHeight(r) == 0)
            continue;
        for (int c = 0; c < grid.cols(); ++c) {
            const platform::FlexGrid::CellText t = grid.cellText(r, c);
            const QRect column = grid.colRectPx(c);
            if (t.whole.isEmpty() || column.width() <= 0)
                continue;
            const int height = QFontMetrics(t.font, grid.viewport()).height();
            const QString at = QStringLiteral("%1,%2").arg(r).arg(c);
            // y is 0 in both lines: only the left edge, the width and the height count here. With
            // a room of 60 and a text 85 wide, the text line is wider than the cell line, so the
            // text does not fit.
            out += line(QStringLiteral("cell") + at, QRect(column.x() + margin, 0, t.room, height));
            out += line(QStringLiteral("text") + at, QRect(column.x() + margin, 0, t.wholeWidth, height));
            // The letters the cell draws of it (cut with "…" where it does not fit).
            QString drawn = platform::withoutMarks(t.shown);
            // A tab inside the text would read as another field of the line.
            drawn.replace(QLatin1Char('\t'), QLatin1Char(' '));
            out += QStringLiteral("drawn") + at + QLatin1Char('\t') + drawn + QLatin1Char('\n');
        }
    }
    return out;
}

QString describeListTexts(const QListWidget& list)
{
    QString out;
    const auto* fitted = qobject_cast<const platform::FittedItemDelegate*>(list.itemDelegate());
    for (int i = 0; i < list.count(); ++i) {
        const QModelIndex index = list.model()->index(i, 0);
        // The option is filled as for painting, with the viewport's font and the entry's
        // rectangle, so that shownText can fit the text to the same room.
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.visualRect(index);
        option.widget = &list;
        const QString drawn = fitted ? platform::withoutMarks(fitted->shownText(option, index, list.viewport()))
                                     : list.item(i)->text();
        // drawn goes in last, so a "%1" inside an entry's text is not taken for a place to fill.
        out += QStringLiteral("drawn%1\t%2\n").arg(i).arg(drawn);
    }
    return out;
}

bool writeWhole(const QString& path, const QString& text)
{
    const QString part = path + QStringLiteral(".part");
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = f.write(text.toUtf8()) >= 0;
    f.close();
    // QFile::rename does not replace an existing file, so the old one must go first. Between the
    // two calls path does not exist, which a reader has to take as not ready yet. After a failed
    // write the old file is gone too, and the result is false.
    QFile::remove(path);
    return written && QFile::rename(part, path);
}

} // namespace testhooks::script
