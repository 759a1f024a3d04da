#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

#include <vector>

// Strokes as the window system delivers them to a widget: with the mouse, or with a tablet pen.
namespace testsupport {

inline void mouseStroke(QWidget& target, const std::vector<QPointF>& points, Qt::MouseButton button = Qt::LeftButton)
{
    const auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButton changed, Qt::MouseButtons held) {
        QMouseEvent event(type, at, target.mapToGlobal(at), changed, held, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    };
    send(QEvent::MouseButtonPress, points.front(), button, button);
    for (std::size_t i = 1; i < points.size(); ++i) send(QEvent::MouseMove, points[i], Qt::NoButton, button);
    send(QEvent::MouseButtonRelease, points.back(), button, Qt::NoButton);
}

inline const QPointingDevice& tabletPen()
{
    static const QPointingDevice pen("test pen", 77, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                                     QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    return pen;
}

// Returns whether the target took the pen's events on the surface itself (no mouse events made up
// from them); hovering above it is not asked about.
inline bool penStroke(QWidget& target, const std::vector<QPointF>& points)
{
    bool accepted = true;
    const auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButton changed, Qt::MouseButtons held) {
        QTabletEvent event(type, &tabletPen(), at, target.mapToGlobal(at), 0.5, 0, 0, 0, 0, 0, Qt::NoModifier, changed, held);
        event.setAccepted(false);
        QApplication::sendEvent(&target, &event);
        if (type != QEvent::TabletMove || held != Qt::NoButton) accepted = accepted && event.isAccepted();
    };
    send(QEvent::TabletMove, points.front(), Qt::NoButton, Qt::NoButton); // hovering above the surface
    send(QEvent::TabletPress, points.front(), Qt::LeftButton, Qt::LeftButton);
    for (std::size_t i = 1; i < points.size(); ++i) send(QEvent::TabletMove, points[i], Qt::NoButton, Qt::LeftButton);
    send(QEvent::TabletRelease, points.back(), Qt::LeftButton, Qt::NoButton);
    return accepted;
}

} // namespace testsupport
