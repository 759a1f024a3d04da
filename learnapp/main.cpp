#include "learnapp/shell/app_delegate.hpp"
#include "learnapp/shell/application_environment.hpp"
#include "learnapp/shell/qt_translations.hpp"

#include <QApplication>

#include <utility>

int main(int argc, char** argv)
{
    // The lock-down needs X11 (keyboard grab, stacking above other windows); on a Wayland desktop
    // this runs through XWayland, and without any X server it still starts on Wayland.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("FocusDesk"));
    QApplication::setApplicationVersion(QStringLiteral(FOCUSDESK_VERSION));
    // The window never closes; the application ends only through the quit guard.
    QApplication::setQuitOnLastWindowClosed(false);
    const auto qtTexts = learnapp::installQtTranslations();

    // The window shows at once; a long history is read and decoded meanwhile.
    auto environment = learnapp::applicationEnvironment();
    environment.loadRecordsInBackground = true;
    learnapp::AppDelegate delegate(std::move(environment));
    delegate.applicationDidFinishLaunching();
    QApplication::exec();
    return 0;
}
