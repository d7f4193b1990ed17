#include "platform/WindowBackdrop.h"

#include "platform/X11Connection.h"

#include <QImage>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// The depth of the X window, 0 when it cannot be read.
std::uint8_t depthOf(xcb_connection_t* c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    return geometry ? geometry->depth : 0;
}

// Whether the server keeps pixels of that depth as 32 bits, lowest byte first, rows whole: the
// layout of a 32-bit QImage on this machine.
bool keepsPixelsAsQImage(xcb_connection_t* c, std::uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth)
            return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    return false;
}

// The picture into a new pixmap of the window's depth, in bands that each fit one request.
xcb_pixmap_t pixmapOf(xcb_connection_t* c, xcb_window_t window, std::uint8_t depth, const QImage& picture)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, window, std::uint16_t(picture.width()), std::uint16_t(picture.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    constexpr std::uint32_t kRequestHead = 32;   // bytes of a put-image request before its pixels
    const std::uint32_t requestBytes = xcb_get_maximum_request_length(c) * 4u;
    const std::uint32_t rowBytes = std::uint32_t(picture.bytesPerLine());
    const int bandRows = int(std::max<std::uint32_t>(1, (requestBytes - kRequestHead) / rowBytes));
    for (int top = 0; top < picture.height(); top += bandRows) {
        const int rows = std::min(bandRows, picture.height() - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(picture.width()),
                      std::uint16_t(rows), 0, std::int16_t(top), 0, depth, rowBytes * std::uint32_t(rows),
                      picture.constScanLine(top));
    }
    xcb_free_gc(c, gc);
    return pixmap;
}

} // namespace

bool setWindowBackdrop(QWidget* window, const QImage& picture)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !window || picture.isNull())
        return false;
    const auto id = xcb_window_t(window->winId());
    const qreal ratio = window->devicePixelRatioF();
    if (picture.size() != (QSizeF(window->size()) * ratio).toSize() || picture.width() > 0x7fff
        || picture.height() > 0x7fff)
        return false;
    const std::uint8_t depth = depthOf(c, id);
    if ((depth != 24 && depth != 32) || !keepsPixelsAsQImage(c, depth))
        return false;
    // Opaque in every pixel, also where the window's depth keeps the alpha.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = pixmapOf(c, id, depth, pixels);
    const std::uint32_t background = pixmap;
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &background);
    // The window holds the pixmap for as long as it is its background.
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return true;
}

void clearWindowBackdrop(QWidget* window)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !window || !window->internalWinId())
        return;
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, xcb_window_t(window->internalWinId()), XCB_CW_BACK_PIXMAP, &none);
    xcb_flush(c);
}

} // namespace platform
