#pragma once
// The program's framed pictures: bitmaps from the program folder whose pure black pixels are
// transparent, drawn stretched to any size in nine pieces (corners kept, edges and centre
// stretched).
#include <QImage>
#include <QSize>

class QPainter;

namespace charts {

// The picture at relativePath under the program folder, pure black made transparent; a null
// image when it cannot be read.
QImage loadProgramBitmap(const QString& relativePath);

// Draws picture over (0, 0, target) in nine pieces with corners of corner pixels. A piece of
// negative size (a target narrower or lower than two corners) draws nothing.
void drawNinePiece(QPainter& p, const QImage& picture, QSize target, int corner);

} // namespace charts
