#pragma once
// Renders a window to a PNG file so anyone can look at it after a test run.
#include <QString>

class QWidget;

namespace testsupport {

// The folder for rendered windows: <build>/renders (created when missing).
QString rendersDir();

// Grabs the widget as it is drawn now (offscreen too) and writes it as PNG to path, creating
// the folder. Returns false when nothing could be grabbed or written.
bool saveWindowPng(QWidget* widget, const QString& path);

} // namespace testsupport
