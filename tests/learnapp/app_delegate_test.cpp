/*
 * Starts the application delegate on a test environment and checks what the user would then see
 * and be able to do. Tests of an idle launch share a fixture that has finished launching before
 * the body begins. Tests of a session left open build their own delegate, because the records must
 * hold that session before launch. Termination goes through an injected callback, so closing and
 * quitting can be observed without ending the test process.
 */
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/shell/app_delegate.hpp"

#include "learnapp/platform/lock_controller.hpp"
#include "learnapp/shell/main_window.hpp"

#include "support/app_model_test_bed.hpp"
#include "support/left_open_session.hpp"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>

#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Members are initialised before the constructor body runs, so the launch finds the bed, the
// counter and the delegate ready. The bed is declared before the delegate and therefore outlives
// it on destruction.
class AppDelegateTest : public testing::Test {
protected:
    AppDelegateTest() { delegate.applicationDidFinishLaunching(); }

    // Searches one level below the menu bar for an exact text match and gives null when nothing
    // matches. Each top-level entry must own a menu, since its actions are read without a check.
    QAction* quitItem()
    {
        for (QAction* top : delegate.window()->menuBar()->actions())
            for (QAction* action : top->menu()->actions())
                if (action->text() == QStringLiteral("退出 FocusDesk")) return action;
        return nullptr;
    }

    testsupport::AppModelTestBed bed;
    int terminations = 0;
    // The callback only counts. It holds a pointer to the fixture, so it must not be called after
    // the fixture is gone.
    learnapp::AppDelegate delegate{bed.environment(), [this] { ++terminations; }};
};

TEST_F(AppDelegateTest, LaunchOpensTheWindowAroundTheRootViewWithTheLockInPlace)
{
    learnapp::MainWindow* window = delegate.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The preferred size where the screen has room for it; smaller screens: the small-screen window test.
    const QSize room = window->screen()->availableGeometry().size();
    // The limits leave 40 pixels of width and 70 of height beyond the preferred 1180 by 830. Below
    // either limit only the height is checked against the screen.
    if (room.width() >= 1220 && room.height() >= 900)
        EXPECT_EQ(window->size(), QSize(1180, 830));
    else
        EXPECT_LE(window->height(), room.height());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("FocusDesk · 专注刷题"));
    auto* root = qobject_cast<QStackedWidget*>(window->centralWidget());
    ASSERT_NE(root, nullptr);
    // The first page depends on the cloud mode: local mode goes straight to the dashboard,
    // otherwise the login page comes first.
    EXPECT_EQ(root->currentWidget()->objectName(),
              delegate.model().cloud().cloudLocalMode() ? QStringLiteral("root.dashboard") : QStringLiteral("root.login"));
    ASSERT_NE(delegate.lock(), nullptr);
    EXPECT_FALSE(delegate.lock()->isProtected());
    EXPECT_NE(quitItem(), nullptr);
}

TEST_F(AppDelegateTest, IdleTheCloseButtonAndTheQuitItemTerminate)
{
    delegate.window()->close();
    quitItem()->trigger();
    // One termination comes from closing and one from the menu item. The window stays visible
    // because closing asks for termination instead of hiding it.
    EXPECT_EQ(terminations, 2);
    EXPECT_TRUE(delegate.window()->isVisible());
}

TEST_F(AppDelegateTest, DuringASessionNeitherClosesNorQuits)
{
    // The guard is told directly that the lock is in place, so no session flow has to run. Pending
    // events are then processed before the page is read.
    delegate.model().sessionGuard().didLock();
    QApplication::processEvents();
    EXPECT_EQ(qobject_cast<QStackedWidget*>(delegate.window()->centralWidget())->currentWidget()->objectName(),
              QStringLiteral("root.practice"));
    delegate.window()->close();
    quitItem()->trigger();
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(delegate.window()->isVisible());
}

TEST(AppDelegateLaunch, ASessionLeftOpenIsLockedDownAgainAtLaunch)
{
    testsupport::AppModelTestBed bed;
    // This must come before the delegate is launched, as launch is where the open session is found
    // and resumed. The fixture would be too late, since it launches in its constructor.
    const auto open = testsupport::leaveSessionOpen(bed);
    learnapp::AppDelegate delegate{bed.environment(), [] {}};
    delegate.applicationDidFinishLaunching();

    auto& model = delegate.model();
    EXPECT_TRUE(model.session().running());
    EXPECT_EQ(model.practice().sessionID(), open.id);
    EXPECT_TRUE(delegate.lock()->focusApplied());
    EXPECT_FALSE(model.navigation().presented(learnapp::AppModel::Sheet::studentProfile)); // not while a session is open
    EXPECT_TRUE(model.cloud().cloudSyncScheduled());
    delegate.lock()->restore();
}

// The application reads its records once its window is up; what needs them follows them.
TEST(AppDelegateLaunch, TheWindowShowsWhileTheRecordsAreReadAndRecoveryFollowsThem)
{
    testsupport::AppModelTestBed bed;
    const auto open = testsupport::leaveSessionOpen(bed);
    auto environment = bed.environment();
    // Set on a local environment before the delegate is built from it.
    environment.loadRecordsInBackground = true;
    learnapp::AppDelegate delegate{environment, [] {}};
    delegate.applicationDidFinishLaunching();

    auto& model = delegate.model();
    EXPECT_TRUE(delegate.window()->isVisible());
    // The checks up to the wait describe the loading state, so the test stops here if the records
    // are already in.
    ASSERT_TRUE(model.records().loading());
    EXPECT_EQ(qobject_cast<QStackedWidget*>(delegate.window()->centralWidget())->currentWidget()->objectName(),
              QStringLiteral("root.dashboard"));
    const auto* start = delegate.window()->findChild<QPushButton*>(QStringLiteral("start.start"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), QStringLiteral("正在读取学习记录…"));
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(model.session().running());
    EXPECT_FALSE(model.cloud().cloudSyncScheduled());

    // Once loading ends, the session, its identifier, the focus lock and the cloud sync must all
    // be in place without a further call from the test.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !model.records().loading(); }, 60000));
    EXPECT_TRUE(model.session().running());
    EXPECT_EQ(model.practice().sessionID(), open.id);
    EXPECT_TRUE(delegate.lock()->focusApplied());
    EXPECT_TRUE(model.cloud().cloudSyncScheduled());
    delegate.lock()->restore();
}

// Linux has no operating-system assessment mode, so strict mode never starts a session.
TEST_F(AppDelegateTest, StrictModeIsRefusedWithoutASessionRecord)
{
    auto& model = delegate.model();
    model.navigation().dismiss(learnapp::AppModel::Sheet::studentProfile);
    testsupport::saveStrictMode(model, true);
    model.sessionFlow().start();
    EXPECT_EQ(model.navigation().message(),
              "正式评估模式需要系统自动评估模式，Linux 不提供。当前版本可使用专注模式进行功能试用。");
    EXPECT_FALSE(model.session().starting());
    EXPECT_TRUE(model.records().store().sessions.empty());
    // The refusal leaves no session but does leave one audit entry. The size is asserted first
    // because the next line reads element 0.
    ASSERT_EQ(model.records().store().auditEvents.size(), 1u);
    EXPECT_EQ(model.records().store().auditEvents[0].kind, learnkit::AuditKind::assessmentStartFailed);
}

} // namespace
