/*
 * Disturbs a locked window on a real X server and checks how the lock-down controller answers. The
 * fixture shows and activates the window and notes its normal geometry; a test then enters focus
 * mode, lets the window manager settle, and uses xdotool or a changed monitor list to interfere.
 * The fake client collects what the controller reports, and the tests compare its losses, returns,
 * calls and runtime events. TearDown lifts the lock again, also after a failed test.
 */
#include "lock_window_fixture.hpp"

using testsupport::LockWindowTest;
using testsupport::settleMilliseconds;
using testsupport::spin;
using testsupport::waitUntil;
using testsupport::xdotool;

namespace {

TEST_F(LockWindowTest, FocusModeFillsTheScreenAndOurOwnChangesAreNoFocusLoss)
{
    enterFocusAndSettle();
    EXPECT_EQ(window.geometry(), window.screen()->geometry());
    EXPECT_EQ(window.frameGeometry(), window.geometry()) << "no decorations";
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_FALSE(window.menuBar()->isVisible());

    lock.restore();
    // Only the size is compared, since the window manager may put the window back at a slightly
    // different position.
    ASSERT_TRUE(waitUntil([&] { return window.geometry().size() == normalGeometry.size(); }, 15000));
    spin(settleMilliseconds);
    EXPECT_EQ(window.geometry().size(), normalGeometry.size());
    EXPECT_NE(window.frameGeometry(), window.geometry()) << "decorations are back";
    EXPECT_TRUE(window.menuBar()->isVisible());
    EXPECT_TRUE(client.lossDetails.empty());
}

TEST_F(LockWindowTest, AnotherApplicationInFrontIsOneLossAndTheWindowComesBack)
{
    testsupport::OtherClientWindow other; // a new window takes the focus: before the lock
    spin(300);
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    enterFocusAndSettle();
    ASSERT_TRUE(xdotool({"windowactivate", other.id()}));
    ASSERT_TRUE(waitUntil([&] { return client.returns == 1; }, 5000));
    // The counts are read after a further settling time, so a controller and window manager that
    // fought over the focus would show up as a second loss or return.
    spin(settleMilliseconds);
    EXPECT_EQ(client.lossDetails.size(), 1u);
    EXPECT_EQ(client.returns, 1);
    EXPECT_TRUE(lock.isPracticeForeground());
}

TEST_F(LockWindowTest, MinimisingIsALossAndTheWindowIsRestored)
{
    enterFocusAndSettle();
    ASSERT_TRUE(xdotool({"windowminimize", windowId()}));
    ASSERT_TRUE(waitUntil([&] { return client.returns == 1; }, 5000));
    // The focus may come back before the window manager has told the restored state.
    EXPECT_TRUE(waitUntil([&] { return !window.isMinimized() && window.isFullScreen(); }, 5000));
    EXPECT_EQ(client.lossDetails.size(), 1u);
}

TEST_F(LockWindowTest, TheLockedWindowIsOnEveryDesktop)
{
    enterFocusAndSettle();
    ASSERT_TRUE(xdotool({"set_desktop", "1"}));
    spin(settleMilliseconds);
    EXPECT_TRUE(lock.isPracticeForeground());
    // Changing desktops may or may not take the focus for a moment, so no loss and one loss are
    // both accepted, provided that the returns match.
    EXPECT_LE(client.lossDetails.size(), 1u);
    EXPECT_EQ(client.returns, int(client.lossDetails.size())) << "any loss was followed by the return";
    // The desktop belongs to the X session, not to this window, so it is set back for the tests
    // that follow.
    ASSERT_TRUE(xdotool({"set_desktop", "0"}));
}

TEST_F(LockWindowTest, TypingReachesTheAnswerWhileShortcutsAreTaken)
{
    enterFocusAndSettle();
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "abc"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "BackSpace", "alt+Tab", "ctrl+q"}));
    // ctrl+q is the last key sent, so once its request is recorded the earlier keys have gone
    // through too. Had ctrl+a reached the field, BackSpace would have erased all of "abc" rather
    // than just the "c".
    ASSERT_TRUE(waitUntil([&] { return !client.calls.empty(); }));
    spin(300);
    EXPECT_EQ(answer->text(), "ab") << "ctrl+a selected nothing, BackSpace erased one letter";
    EXPECT_EQ(client.calls, (std::vector<std::string>{"requestExit(quit)"}));
    EXPECT_TRUE(client.lossDetails.empty()) << "alt+Tab never reached the window manager";
}

TEST_F(LockWindowTest, ASecondDisplayIsCoveredAndRecorded)
{
    enterFocusAndSettle();
    testsupport::Monitors monitors;
    // The added monitor spans x 1000 to 1599, and the one cover expected below has exactly this
    // rectangle.
    const QRect second(1000, 0, 600, 1000);
    ASSERT_TRUE(monitors.add("focusdesk-test", second.x(), second.y(), second.width(), second.height()));
    ASSERT_TRUE(waitUntil([&] { return client.runtimeEvents.size() == 1; }, 5000));
    EXPECT_EQ(client.runtimeEvents[0].first, learnkit::AuditKind::displaysChanged);
    EXPECT_EQ(client.runtimeEvents[0].second, "显示器配置已变化，当前连接 2 个显示器。");
    EXPECT_EQ(lock.coverGeometries(), std::vector<QRect>{second});

    ASSERT_TRUE(monitors.remove("focusdesk-test"));
    ASSERT_TRUE(waitUntil([&] { return client.runtimeEvents.size() == 2; }, 5000));
    EXPECT_EQ(client.runtimeEvents[1].second, "显示器配置已变化，当前连接 1 个显示器。");
    // Removing the monitor is recorded as a change of its own, and its cover has to go with it.
    EXPECT_TRUE(lock.coverGeometries().empty());
    spin(settleMilliseconds);
    EXPECT_TRUE(client.lossDetails.empty());
    EXPECT_EQ(window.geometry(), window.screen()->geometry());
}

} // namespace
