#include "learnapp/shell/application_environment.hpp"
#include "learnapp/shell/application_launch.hpp"
#include "learnapp/shell/command_line.hpp"

#include <QApplication>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    if (const auto status = learnapp::answerCommandLine(argc, argv, std::cout)) return *status;
    if (!learnapp::desktopSessionNamed()) {
        std::cerr << learnapp::noDesktopMessage << '\n';
        return 1;
    }
    // The lock-down needs X11 (keyboard grab, stacking above other windows); on a Wayland desktop
    // this runs through XWayland, and without any X server it still starts on Wayland.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    auto starting = std::make_unique<learnapp::DesktopStartGuard>();
    QApplication application(argc, argv);
    starting.reset();
    const learnapp::ApplicationLaunch launch(learnapp::applicationEnvironment());
    QApplication::exec();
    return 0;
}
