#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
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

// Signals each change of a window's place, size or frame extents the X server reports, whether or
// not it changes what Qt reports.
class WindowGeometryWatcher final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    WindowGeometryWatcher(const QWindow& window, QObject* parent);
    ~WindowGeometryWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void changed();

private:
    unsigned window_ = 0;
    unsigned frameExtentsAtom_ = 0;
};

} // namespace learnapp::x11
