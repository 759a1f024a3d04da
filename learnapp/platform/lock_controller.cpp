#include "learnapp/platform/lock_controller.hpp"
#include "learnapp/platform/window_placement.hpp"

#include "learnapp/platform/cover_window.hpp"
#include "learnapp/platform/display_watcher.hpp"
#include "learnapp/platform/lock_input_filter.hpp"
#include "learnapp/platform/sleep_watcher.hpp"
#include "learnapp/platform/x11_desktop.hpp"
#include "learnapp/platform/x11_focus.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace learnapp {
namespace {

using learnkit::AuditKind;
using learnkit::Date;

const std::string detailResignActive = "收到系统通知：应用离开前台。";
const std::string detailFrontChanged = "收到系统通知：前台应用或活动窗口已变化。";
const std::string detailMinimised = "收到系统通知：刷题窗口已最小化。";
const std::string detailResignKey = "收到系统通知：刷题窗口失去活动窗口状态。";
const std::string detailDesktopChanged = "收到系统通知：当前桌面空间已变化。";
const std::string detailSleepWake = "收到 Linux 系统睡眠/唤醒通知。";
const std::string detailTimer = "定时检查发现刷题窗口不在当前前台，或已最小化。";

const std::string reasonNoEntitlement = "缺少系统自动评估模式（Linux 不提供），未启动。";
const std::string reasonFailedToBegin = "正式评估模式未能启动：";
const std::string reasonEndedUnexpectedly = "评估会话意外结束";

constexpr int foregroundCheckMilliseconds = 1000;

QMenuBar* menuBarOf(QWidget& window)
{
    auto* main = qobject_cast<QMainWindow*>(&window);
    return main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
}

} // namespace

LockController::LockController(LockClient& model, QWidget& window, std::unique_ptr<AssessmentBackend> backend,
                               QDBusConnection sleepBus)
    : model_(model), window_(window), backend_(std::move(backend)),
      sleepWatcher_(std::make_unique<SleepWatcher>(std::move(sleepBus)))
{
    connect(sleepWatcher_.get(), &SleepWatcher::sleeping, this,
            [this] { model_.recordRuntimeEvent(AuditKind::systemSleep, detailSleepWake); });
    connect(sleepWatcher_.get(), &SleepWatcher::woke, this,
            [this] { model_.recordRuntimeEvent(AuditKind::systemWake, detailSleepWake); });
}

LockController::~LockController() = default;

bool LockController::isProtected() const { return focusApplied_ || session_ || model_.isActive() || model_.isStarting(); }

bool LockController::ownsWindow(const QWindow* window) const
{
    const QWindow* own = window_.windowHandle();
    for (; window && own; window = window->transientParent())
        if (window == own) return true;
    return false;
}

bool LockController::isPracticeForeground() const
{
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) return false;
    if (!window_.isVisible() || window_.isMinimized()) return false;
    if (window_.windowHandle() && !x11::onCurrentDesktop(*window_.windowHandle())) return false;
    return ownsWindow(QGuiApplication::focusWindow());
}

void LockController::enterFocus()
{
    if (focusApplied_) return;
    // Where the frame is. Before the window manager has framed the window (a session resumed at launch)
    // the client geometry still holds the frame's place: restored as the client's, it would push the
    // title bar off the top of the screen.
    savedPlace_ = window_.frameGeometry().topLeft();
    savedSize_ = window_.size();
    savedFlags_ = window_.windowFlags();
    savedState_ = window_.windowState();
    QMenuBar* menuBar = menuBarOf(window_);
    savedMenuBarVisible_ = menuBar && menuBar->isVisible();
    focusApplied_ = true;

    if (menuBar) menuBar->hide();
    applyWindowFlags(*savedFlags_ | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (window_.windowHandle()) x11::setOnAllDesktops(*window_.windowHandle(), true);
    coverScreens();
    bringToFront();

    inputFilter_ = std::make_unique<LockInputFilter>(model_, [this] { return isProtected(); });
    qApp->installEventFilter(inputFilter_.get());
    displayWatcher_ = std::make_unique<DisplayWatcher>();
    connect(displayWatcher_.get(), &DisplayWatcher::changed, this, &LockController::displaysChanged);
    startForegroundMonitoring();
}

void LockController::applyWindowFlags(Qt::WindowFlags flags)
{
    // Changing the flags of a shown widget recreates its native window (a visible unmap and a
    // focus loss); the platform window changes them in place.
    if (QWindow* handle = window_.windowHandle(); handle && window_.isVisible())
        handle->setFlags(flags);
    else
        window_.setWindowFlags(flags);
}

// Our own window changes (flags, full screen, covers) move the focus among our windows or leave
// it with nobody for a moment; only a window of another client taking it is the student's doing.
bool LockController::focusTakenElsewhere() const
{
    if (!window_.isVisible() || window_.isMinimized()) return true;
    if (window_.windowHandle() && !x11::onCurrentDesktop(*window_.windowHandle())) return true;
    if (const auto holder = x11::focusHolder()) return *holder == x11::FocusHolder::elsewhere;
    return QGuiApplication::applicationState() != Qt::ApplicationActive;
}

void LockController::coverScreens()
{
    covers_.clear();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return;
    QScreen* main = screens.contains(window_.screen()) ? window_.screen() : screens.front();

    if (window_.windowHandle()) window_.windowHandle()->setScreen(main);
    window_.setGeometry(main->geometry());
    window_.setWindowState((window_.windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    window_.update();

    for (QScreen* screen : screens) {
        if (screen == main) continue;
        auto cover = std::make_unique<CoverWindow>(*screen);
        cover->show();
        cover->raise();
        covers_.push_back(std::move(cover));
    }
}

void LockController::bringToFront()
{
    if (window_.isMinimized() || !window_.isVisible()) {
        window_.setWindowState((window_.windowState() & ~Qt::WindowMinimized)
                               | (focusApplied_ ? Qt::WindowFullScreen : Qt::WindowNoState));
        window_.show();
    }
    window_.raise();
    window_.activateWindow();
    grabKeyboard();
}

void LockController::grabKeyboard()
{
    // The grab keeps the window manager's own shortcuts (window switching, desktops) away; a
    // closed popup of ours releases it, so every check takes it again.
    if (focusApplied_ && x11::connected() && window_.windowHandle()) window_.windowHandle()->setKeyboardGrabEnabled(true);
}

void LockController::startForegroundMonitoring()
{
    if (foregroundTimer_) return;
    keyWindowWasOurs_ = ownsWindow(QGuiApplication::focusWindow());
    foregroundConnections_.push_back(
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checkForeground(detailFrontChanged);
            else
                enforceForeground(detailResignActive);
        }));
    foregroundConnections_.push_back(
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &LockController::focusWindowChanged));
    window_.installEventFilter(this);
    desktopWatcher_ = std::make_unique<x11::DesktopWatcher>();
    connect(
        desktopWatcher_.get(), &x11::DesktopWatcher::switched, this, [this] { checkForeground(detailDesktopChanged); },
        Qt::QueuedConnection);
    sleepWatcher_->start();

    foregroundTimer_ = std::make_unique<QTimer>();
    foregroundTimer_->setInterval(foregroundCheckMilliseconds);
    connect(foregroundTimer_.get(), &QTimer::timeout, this, [this] { checkForeground(detailTimer); });
    foregroundTimer_->start();
}

void LockController::focusWindowChanged(QWindow* focus)
{
    const bool ours = ownsWindow(focus);
    if (ours) {
        checkForeground(detailFrontChanged);
    } else if (keyWindowWasOurs_) {
        QTimer::singleShot(0, this, [this] { checkForeground(detailResignKey); });
    }
    keyWindowWasOurs_ = ours;
}

bool LockController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (window_.isMinimized())
            enforceForeground(detailMinimised);
        else if (change->oldState() & Qt::WindowMinimized)
            checkForeground(detailFrontChanged);
    }
    return false;
}

void LockController::checkForeground(const std::string& detail)
{
    if (!model_.isActive()) return;
    if (isPracticeForeground()) {
        grabKeyboard();
        model_.handleFocusReturn(Date::now());
    } else {
        enforceForeground(detail);
    }
}

void LockController::enforceForeground(const std::string& detail)
{
    if (!model_.isActive()) return;
    if (focusTakenElsewhere()) model_.handleFocusLoss(detail, Date::now());
    if (!focusApplied_) return;
    bringToFront();
}

void LockController::displaysChanged()
{
    if (!focusApplied_) return;
    const auto count = QGuiApplication::screens().size();
    model_.recordRuntimeEvent(AuditKind::displaysChanged, "显示器配置已变化，当前连接 " + std::to_string(count) + " 个显示器。");
    coverScreens();
}

void LockController::stopForegroundMonitoring()
{
    foregroundTimer_.reset();
    for (const auto& connection : foregroundConnections_) disconnect(connection);
    foregroundConnections_.clear();
    window_.removeEventFilter(this);
    desktopWatcher_.reset();
    sleepWatcher_->stop();
}

void LockController::restore()
{
    stopForegroundMonitoring();
    if (inputFilter_) {
        qApp->removeEventFilter(inputFilter_.get());
        inputFilter_.reset();
    }
    displayWatcher_.reset();
    if (!focusApplied_) return;

    covers_.clear();
    if (x11::connected() && window_.windowHandle()) window_.windowHandle()->setKeyboardGrabEnabled(false);
    if (QMenuBar* menuBar = menuBarOf(window_)) menuBar->setVisible(savedMenuBarVisible_);
    if (savedFlags_) applyWindowFlags(*savedFlags_);
    if (window_.windowHandle()) x11::setOnAllDesktops(*window_.windowHandle(), false);
    window_.setWindowState(savedState_);
    if (savedSize_ && !(savedState_ & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        window_.resize(*savedSize_);
        placeFrame(window_, savedPlace_);
        // The screens may have changed during the session.
        if (!fitsOnScreen(window_)) fitOnScreen(window_, *savedSize_, window_.minimumSize());
    }
    window_.update();
    focusApplied_ = false;
    authorizedEnd_ = false;
}

std::vector<QRect> LockController::coverGeometries() const
{
    std::vector<QRect> geometries;
    for (const auto& cover : covers_) geometries.push_back(cover->geometry());
    return geometries;
}

// Strict mode ---------------------------------------------------------------------------------

bool LockController::assessmentAvailable() const { return backend_->available(); }

void LockController::beginAssessment()
{
    if (session_) return;
    if (backend_->available()) session_ = backend_->makeSession(*this);
    if (!session_) {
        model_.lockFailed(reasonNoEntitlement);
        return;
    }
    session_->begin();
}

void LockController::endAssessment()
{
    if (session_) session_->end();
}

void LockController::assessmentDidBegin(std::shared_ptr<AssessmentSession>)
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            enterFocus();
            model_.didLock();
        },
        Qt::QueuedConnection);
}

void LockController::assessmentFailedToBegin(std::shared_ptr<AssessmentSession>, std::string error)
{
    QMetaObject::invokeMethod(
        this,
        [this, error = std::move(error)] {
            session_.reset();
            restore();
            model_.lockFailed(reasonFailedToBegin + error);
            // A resume that could not re-lock keeps the desktop hidden while the student retries.
            if (model_.isActive() && model_.isInterrupted()) enterFocus();
        },
        Qt::QueuedConnection);
}

void LockController::assessmentWasInterrupted(std::shared_ptr<AssessmentSession> session, std::string error)
{
    QMetaObject::invokeMethod(
        this,
        [this, session = std::move(session), error = std::move(error)] {
            model_.assessmentInterrupted(error);
            session->end();
        },
        Qt::QueuedConnection);
}

void LockController::assessmentDidEnd(std::shared_ptr<AssessmentSession>)
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            session_.reset();
            if (authorizedEnd_) {
                restore();
                model_.didUnlock();
                return;
            }
            if (!model_.isInterrupted()) model_.assessmentInterrupted(reasonEndedUnexpectedly);
            enterFocus();
            model_.requestResume();
        },
        Qt::QueuedConnection);
}

} // namespace learnapp
