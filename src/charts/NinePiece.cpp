/*
 * Loads framed pictures from the program folder and draws them stretched to a given size, cutting
 * both picture and target into three by three pieces so that the corners keep their size.
 */
#include "charts/NinePiece.h"

#include "platform/Folders.h"

#include <QDir>
#include <QPainter>

namespace charts {

QImage loadProgramBitmap(const QString& relativePath)
{
    QImage picture(QDir(platform::folders::programDir()).filePath(relativePath));
    if (picture.isNull())
        return picture;
    // In this format each pixel is one 32-bit QRgb with alpha, which the loop below relies on. The
    // mask ignores alpha, and writing 0 clears it.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] & 0xffffff) == 0)
                line[x] = 0;
    }
    return picture;
}

void drawNinePiece(QPainter& p, const QImage& picture, QSize target, int corner)
{
    if (picture.isNull())
        return;
    const int W = target.width(), H = target.height();
    const int bw = picture.width(), bh = picture.height();
    const int c = corner;
    struct Piece {
        QRect dst, src;
    };
    // For a target of 100 by 60 and a corner of 10, the top edge piece is 80 by 10 and the centre
    // 80 by 40.
    const Piece pieces[] = {
        {{0, 0, c, c}, {0, 0, c, c}},
        {{c, 0, W - 2 * c, c}, {c, 0, bw - 2 * c, c}},
        {{W - c, 0, c, c}, {bw - c, 0, c, c}},
        {{0, c, c, H - 2 * c}, {0, c, c, bh - 2 * c}},
        {{c, c, W - 2 * c, H - 2 * c}, {c, c, bw - 2 * c, bh - 2 * c}},
        {{W - c, c, c, H - 2 * c}, {bw - c, c, c, bh - 2 * c}},
        {{0, H - c, c, c}, {0, bh - c, c, c}},
        {{c, H - c, W - 2 * c, c}, {c, bh - c, bw - 2 * c, c}},
        {{W - c, H - c, c, c}, {bw - c, bh - c, c, c}},
    };
    // A target 15 wide with corners of 10 gives middle pieces a width of -5; they are skipped,
    // while the corners are still drawn, overlapping by 5.
    for (const Piece& piece : pieces)
        if (piece.dst.width() > 0 && piece.dst.height() > 0 && piece.src.width() > 0
            && piece.src.height() > 0)
            p.drawImage(piece.dst, picture, piece.src);
}

} // namespace charts
