// A student who switches away right after the lock-down or a display change leaves a focus loss:
// the window that takes the focus tells our own window changes from the student's.
#include "lock_window_fixture.hpp"

using testsupport::LockWindowTest;
using testsupport::settleMilliseconds;
using testsupport::spin;
using testsupport::waitUntil;
using testsupport::xdotool;

namespace {

class QuickFocusLossTest : public LockWindowTest {
protected:
    // Another application's window, opened before the lock so it does not itself take the focus later.
    void openOtherApplication()
    {
        other = std::make_unique<testsupport::OtherClientWindow>();
        spin(300);
        window.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    }

    // Switches to the other application at once and waits until the lock-down has brought us back.
    void switchAwayAndBack()
    {
        ASSERT_TRUE(xdotool({"windowactivate", other->id()}));
        ASSERT_TRUE(waitUntil([&] { return client.returns == 1; }, 5000)) << "losses: " << client.lossDetails.size();
        spin(settleMilliseconds);
        EXPECT_EQ(client.lossDetails.size(), 1u);
        EXPECT_EQ(client.returns, 1);
        EXPECT_TRUE(lock.isPracticeForeground());
    }

    std::unique_ptr<testsupport::OtherClientWindow> other;
};

TEST_F(QuickFocusLossTest, ASwitchRightAfterTheLockDownIsALoss)
{
    openOtherApplication();
    lock.enterFocus();
    ASSERT_TRUE(waitUntil([&] { return lock.isPracticeForeground(); }));
    switchAwayAndBack();
}

TEST_F(QuickFocusLossTest, ASwitchRightAfterADisplayChangeIsALoss)
{
    openOtherApplication();
    enterFocusAndSettle();
    testsupport::Monitors monitors;
    ASSERT_TRUE(monitors.add("focusdesk-quick", 1000, 0, 600, 1000));
    ASSERT_TRUE(waitUntil([&] { return client.runtimeEvents.size() == 1; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return lock.isPracticeForeground(); }));
    switchAwayAndBack();
    ASSERT_TRUE(monitors.remove("focusdesk-quick"));
    ASSERT_TRUE(waitUntil([&] { return client.runtimeEvents.size() == 2; }, 5000));
}

} // namespace
