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

// Gives the shown `window` the client size `size` with its frame's top left corner at `topLeft`;
// where that frame would leave the free area of the window's screen, it is fitted there as
// fitOnScreen does, keeping the window's minimum size. While the window manager has not framed the
// window (again), after full screen say, nothing is asked of it: a place asked for then is taken
// as the client's, or answered after a later one. Once framed, the placement is asked for and
// asked again until the window system reports the window there.
void placeFrame(QWidget& window, QPoint topLeft, QSize size);

// Drops any placement still waiting for the window manager (a lock-down takes the window over).
void stopPlacing(QWidget& window);

// The frame lies inside the free area of the window's screen.
bool fitsOnScreen(const QWidget& window);

} // namespace learnapp
