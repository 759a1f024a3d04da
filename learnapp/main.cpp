#include "learnapp/shell/application_environment.hpp"
#include "learnapp/shell/application_launch.hpp"

#include <QApplication>

int main(int argc, char** argv)
{
    // The lock-down needs X11 (keyboard grab, stacking above other windows); on a Wayland desktop
    // this runs through XWayland, and without any X server it still starts on Wayland.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    QApplication application(argc, argv);
    const learnapp::ApplicationLaunch launch(learnapp::applicationEnvironment());
    QApplication::exec();
    return 0;
}
