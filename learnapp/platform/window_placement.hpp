#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace learnapp {

// Where a top-level window goes on a screen whose free area (less its panels) is `available`: its
// client size is `wanted` shrunk until it fits there together with the window manager's `frame`,
// never below `minimum` unless the area itself is smaller; the frame is centred and wholly inside
// the area.
struct WindowPlacement {
    QRect frame;
    QSize client;
    QSize minimum;
};
WindowPlacement placeWindow(QSize wanted, QSize minimum, QMargins frame, const QRect& available);

// Sizes and places `window` on its screen by placeWindow. The frame is known only once the window
// manager has framed the shown window: until then a typical title bar is assumed, and the first
// move or resize after showing corrects the guess when the real frame does not fit.
void fitOnScreen(QWidget& window, QSize wanted, QSize minimum);

// Puts the frame's top left corner at `topLeft`; when the window manager has not framed the window
// (again) yet, once it has.
void placeFrame(QWidget& window, QPoint topLeft);

// The frame lies inside the free area of the window's screen.
bool fitsOnScreen(const QWidget& window);

} // namespace learnapp
