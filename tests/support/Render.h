#pragma once
// Renders a window to a PNG file so anyone can look at it after a test run.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// The folder for rendered windows: <build>/renders (created when missing).
QString rendersDir();

// Grabs the widget as it is drawn now (offscreen too) and writes it as PNG to path, creating
// the folder. Returns false when nothing could be grabbed or written.
bool saveWindowPng(QWidget* widget, const QString& path);

// The visible named controls directly inside parent that overlap one another (except the pairs
// of names in intended, either way round) or reach outside the parent, as readable lines; empty
// when there are none.
QStringList placementProblems(QWidget* parent, const QList<QPair<QString, QString>>& intended = {});

} // namespace testsupport
