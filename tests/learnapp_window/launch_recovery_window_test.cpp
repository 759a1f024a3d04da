// A session an earlier run left open resumes by itself at launch, on a real window that reaches
// the front only once the event loop runs.
#include "learnapp/platform/lock_controller.hpp"
#include "learnapp/shell/app_delegate.hpp"

#include "support/app_model_test_bed.hpp"
#include "support/left_open_session.hpp"
#include "support/qt_wait.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

TEST(LaunchRecoveryWindow, ASessionLeftOpenResumesWithoutAskingTheStudentToReturn)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/support/with-x-session.sh";
    testsupport::AppModelTestBed bed;
    const auto open = testsupport::leaveSessionOpen(bed);
    learnapp::AppDelegate delegate{bed.environment(), [] {}};
    delegate.applicationDidFinishLaunching();
    auto& model = delegate.model();
    ASSERT_TRUE(model.session().running());

    EXPECT_TRUE(waitUntil([&] { return !model.session().interrupted() || model.navigation().message(); }, 15000));
    EXPECT_EQ(model.navigation().message(), std::nullopt);
    EXPECT_FALSE(model.session().interrupted());
    EXPECT_FALSE(model.gateController().gate()) << "no password";
    EXPECT_EQ(model.practice().question(), open.practiceCheckpoint->question);
    EXPECT_EQ(model.practice().phase(), learnkit::StudyPhase::answering);
    EXPECT_TRUE(delegate.lock()->isPracticeForeground());
    delegate.lock()->restore();
}

} // namespace
