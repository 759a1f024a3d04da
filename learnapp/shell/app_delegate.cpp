#include "learnapp/shell/app_delegate.hpp"

#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/session/session_guard.hpp"
#include "learnapp/platform/full_screen_buffer.hpp"
#include "learnapp/platform/lock_controller.hpp"
#include "learnapp/platform/window_placement.hpp"
#include "learnapp/shell/app_menus.hpp"
#include "learnapp/shell/main_window.hpp"
#include "learnapp/shell/root_view.hpp"

#include <QDebug>
#include <QGuiApplication>
#include <QSessionManager>

namespace learnapp {

namespace {

// The controller ends the application the same way as the quit guard.
AppModel::Environment ending(AppModel::Environment environment, const std::function<void()>& terminate)
{
    if (!environment.terminate) environment.terminate = terminate;
    return environment;
}

} // namespace

AppDelegate::AppDelegate(AppModel::Environment environment, std::function<void()> terminate)
    : model_(std::make_unique<AppModel>(ending(std::move(environment), terminate))),
      quitGuard_(
          model_->sessionGuard(), [this]() -> const LockPort* { return lock_.get(); }, std::move(terminate))
{
    connect(&terminationSignals_, &TerminationSignals::received, this, [this] { quitGuard_.quitRequested(); });
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) { quitGuard_.sessionEnding(manager); });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::defaultTerminate() { QCoreApplication::quit(); }

void AppDelegate::applicationDidFinishLaunching()
{
    window_ = std::make_unique<MainWindow>([this] { quitGuard_.closeRequested(); });
    window_->setCentralWidget(new RootView(*model_));
    fitOnScreen(*window_, MainWindow::preferredSize, MainWindow::smallestSize);

    lock_ = std::make_unique<LockController>(model_->sessionGuard(), *window_);
    model_->setLock(lock_.get());
    installMenus(*window_, [this] { quitGuard_.quitRequested(); });

    window_->show();
    reserveFullScreenBuffer(*window_);
    window_->raise();
    window_->activateWindow();

    // Read off the main thread, the records may arrive only after the window is up.
    model_->loader().afterLoaded([this] {
        // Also for whoever started it from a terminal or a service log: the window shows the same text.
        if (!model_->records().healthy() && model_->navigation().message())
            qWarning().noquote() << QString::fromStdString(*model_->navigation().message());
        model_->recoverIfNeeded();
        model_->navigation().prepareStudentEntry();
        model_->cloud().startCloudSync();
    });
}

} // namespace learnapp
