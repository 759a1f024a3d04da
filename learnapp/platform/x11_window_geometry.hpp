#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QWindow;

namespace learnapp::x11 {

// Where the X server has a top-level window now: its client area in root coordinates and the
// frame the window manager announces around it (_NET_FRAME_EXTENTS; none until it has framed it).
// What Qt reports lags behind this until the events on their way are handled.
struct ServerGeometry {
    QRect client;
    QMargins frame;
};

// Asked of the X server at the moment of the call; nullopt when not on X11 or the window is gone.
std::optional<ServerGeometry> serverGeometry(const QWindow& window);

} // namespace learnapp::x11
