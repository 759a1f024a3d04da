/*
 * Asks the X server directly for a window's client area and frame widths, then converts both from
 * native pixels to Qt's device-independent ones. Size and position come from two separate
 * requests, and the result is given only when both are answered.
 */
#include "learnapp/platform/x11_window_geometry.hpp"
#include "learnapp/platform/x11_connection.hpp"

#include <QWindow>

#include <xcb/xcb.h>

namespace learnapp::x11 {
namespace {

// _NET_FRAME_EXTENTS: left, right, top, bottom. None (zero) while unframed.
QMargins frameExtents(xcb_connection_t* c, xcb_window_t window)
{
    const auto extents = cardinals(c, window, atom(c, "_NET_FRAME_EXTENTS"), 4);
    if (extents.empty()) return {};
    // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 30, 4
    // becomes left 1, top 30, right 2, bottom 4.
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

} // namespace

std::optional<ServerGeometry> serverGeometry(const QWindow& window)
{
    xcb_connection_t* c = connection();
    if (!c || !window.handle()) return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    // xcb_get_geometry gives a position relative to the parent, which may be the window manager's
    // frame; translating the window's own 0,0 to the root gives the place on the screen.
    Reply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
    if (!size || !place) return std::nullopt;
    // In the device-independent pixels Qt reports geometry in.
    const qreal ratio = window.devicePixelRatio();
    const QRect native(place->dst_x, place->dst_y, size->width, size->height);
    const QMargins frame = frameExtents(c, id);
    if (ratio == 1.0) return ServerGeometry{native, frame};
    // At ratio 2, a client area of 800 x 600 at 200, 100 becomes 400 x 300 at 100, 50.
    return ServerGeometry{QRect((QPointF(native.topLeft()) / ratio).toPoint(), (QSizeF(native.size()) / ratio).toSize()),
                          QMargins(qRound(frame.left() / ratio), qRound(frame.top() / ratio), qRound(frame.right() / ratio),
                                   qRound(frame.bottom() / ratio))};
}

} // namespace learnapp::x11
