/*
 * Saves pictures of widgets and checks how a widget's direct children are placed. The check needs
 * no picture: it reads the geometry as it stands, so layouts must have been applied before. Its
 * answer is one text per problem.
 */
#include "support/Render.h"
#include "support/BuildPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace testsupport {

QString rendersDir()
{
    const QString dir = QDir::cleanPath(testsupport::binPath(QStringLiteral("../renders")));
    QDir().mkpath(dir);
    return dir;
}

bool saveWindowPng(QWidget* widget, const QString& path)
{
    if (!widget)
        return false;
    const QPixmap pixmap = widget->grab();
    if (pixmap.isNull())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return pixmap.save(path, "PNG");
}

namespace {

bool overlapIsIntended(const QList<QPair<QString, QString>>& intended, const QString& a,
                       const QString& b)
{
    // A pair counts in either order.
    for (const auto& [x, y] : intended) {
        if ((a == x && b == y) || (a == y && b == x))
            return true;
    }
    return false;
}

QString describe(QWidget* w)
{
    const QRect g = w->geometry();
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(w->objectName()).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

} // namespace

QStringList placementProblems(QWidget* parent, const QList<QPair<QString, QString>>& intended)
{
    QStringList problems;
    if (!parent || parent->isHidden())
        return problems;
    QList<QWidget*> kids;
    for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Windows are left out because their geometry is not in the parent's coordinates, and
        // unnamed children because problems and intended pairs go by name.
        if (!c->isHidden() && !c->objectName().isEmpty() && !c->isWindow()
            && !c->geometry().isEmpty())
            kids << c;
    }
    const QRect area = parent->rect();
    for (int i = 0; i < kids.size(); ++i) {
        const QRect g = kids[i]->geometry();
        // In a parent 200 wide, a child at 150 of width 60 reaches pixel 209 and is outside.
        if (!area.contains(g))
            problems << QStringLiteral("%1 outside %2 (%3x%4)")
                            .arg(describe(kids[i]), parent->objectName())
                            .arg(area.width()).arg(area.height());
        // Starting after i reports each pair once. Neighbours that only touch do not intersect:
        // one at 0 of width 50 ends at 49, the next may start at 50.
        for (int j = i + 1; j < kids.size(); ++j) {
            if (g.intersects(kids[j]->geometry())
                && !overlapIsIntended(intended, kids[i]->objectName(), kids[j]->objectName()))
                problems << describe(kids[i]) + QStringLiteral(" overlaps ") + describe(kids[j]);
        }
    }
    return problems;
}

} // namespace testsupport
