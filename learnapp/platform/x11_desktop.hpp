#pragma once

#include "learnapp/platform/x11_event_watcher.hpp"

#include <memory>

class QWindow;

namespace learnapp::x11 {

// True when the application runs on an X server (the xcb platform).
bool connected();

// Whether the window is on the virtual desktop shown now. True when not on X11 or when the window
// manager does not publish desktops (nothing to compare).
bool onCurrentDesktop(const QWindow& window);

// Puts the window on every virtual desktop (true), or back on the one shown now (false), so
// switching desktops cannot take the locked window away. Does nothing when not on X11.
void setOnAllDesktops(const QWindow& window, bool all);

// Signals when the window manager switches the shown virtual desktop.
std::unique_ptr<EventWatcher> watchDesktopSwitches();

} // namespace learnapp::x11
