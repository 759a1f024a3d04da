#pragma once

#include <optional>

namespace learnapp::x11 {

// Who holds the keyboard focus, as the X server and the window manager tell it.
enum class FocusHolder {
    ours,      // a window of this application (the locked window, a cover, a popup)
    nobody,    // no window, the root, or the window manager's own "nothing focused"
    elsewhere, // a window of another client
};

// Asked of the X server at the moment of the call; nullopt when not on X11.
std::optional<FocusHolder> focusHolder();

} // namespace learnapp::x11
