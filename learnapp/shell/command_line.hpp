#pragma once

#include <optional>
#include <ostream>

namespace learnapp {

// Asked with --help (-h) or --version, the program prints its usage or version on `out` and ends
// with the status returned, before any window; otherwise nothing (the other arguments are Qt's).
std::optional<int> answerCommandLine(int argc, const char* const* argv, std::ostream& out);

// The one line a start without a graphical desktop session prints, then ends with status 1.
inline constexpr const char* noDesktopMessage
    = "FocusDesk 需要图形桌面会话（X11，或通过 XWayland 的 Wayland）才能运行，当前没有可用的显示。";

// An X or a Wayland display is named in the environment.
bool desktopSessionNamed();

// Held while the QApplication is made: when Qt cannot start a platform plugin (a display that is
// named but cannot be reached), the program prints noDesktopMessage and ends with status 1 instead
// of Qt's abort and its advice to reinstall; Qt's own warnings about it are held back. Once the
// application is made, held-back messages go out as usual.
class DesktopStartGuard {
public:
    DesktopStartGuard();
    ~DesktopStartGuard();
    DesktopStartGuard(const DesktopStartGuard&) = delete;
    DesktopStartGuard& operator=(const DesktopStartGuard&) = delete;
};

} // namespace learnapp
