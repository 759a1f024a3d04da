#pragma once

#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/quit_guard.hpp"
#include "learnapp/platform/termination_signals.hpp"
#include "learnapp/shell/application_environment.hpp"

#include <QObject>

#include <functional>
#include <memory>

namespace learnapp {

class LockController;
class MainWindow;

// The application shell: makes the controller, then the main window around the root view, the
// lock-down controller and the menus, and routes every way of closing or quitting through the
// quit guard.
class AppDelegate final : public QObject {
public:
    // terminate ends the event loop, also for the controller unless the environment has its own;
    // tests pass their own of both.
    explicit AppDelegate(AppModel::Environment environment = applicationEnvironment(),
                         std::function<void()> terminate = defaultTerminate);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();

    AppModel& model() { return *model_; }
    MainWindow* window() { return window_.get(); }
    LockController* lock() { return lock_.get(); }
    QuitGuard& quitGuard() { return quitGuard_; }

private:
    static void defaultTerminate();

    std::unique_ptr<AppModel> model_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<LockController> lock_;
    QuitGuard quitGuard_;
    TerminationSignals terminationSignals_;
};

} // namespace learnapp
