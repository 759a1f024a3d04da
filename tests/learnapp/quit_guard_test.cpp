#include "learnapp/platform/quit_guard.hpp"

#include "learnapp/platform/lock_controller.hpp"
#include "learnapp/platform/termination_signals.hpp"

#include "support/fake_lock_client.hpp"
#include "support/qt_wait.hpp"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class QuitGuardTest : public testing::Test {
protected:
    testsupport::FakeLockClient client;
    QMainWindow window;
    learnapp::LockController lock{client, window, std::make_unique<learnapp::UnavailableAssessmentBackend>(),
                                  QDBusConnection(QStringLiteral("no bus"))};
    bool lockExists = true;
    int terminations = 0;
    learnapp::QuitGuard guard{client, [this]() -> const learnapp::LockPort* { return lockExists ? &lock : nullptr; },
                              [this] { ++terminations; }};
};

TEST_F(QuitGuardTest, IdleCloseAndQuitTerminate)
{
    guard.closeRequested();
    guard.quitRequested();
    EXPECT_EQ(terminations, 2);
    EXPECT_TRUE(client.calls.empty());
}

TEST_F(QuitGuardTest, WhileProtectedCloseAndQuitBecomeExitRequests)
{
    for (auto protect : {+[](testsupport::FakeLockClient&c, learnapp::LockController&) { c.active = true; },
                         +[](testsupport::FakeLockClient&c, learnapp::LockController&) { c.starting = true; },
                         +[](testsupport::FakeLockClient&, learnapp::LockController&l) { l.enterFocus(); }}) {
        client = {};
        protect(client, lock);
        guard.closeRequested();
        guard.quitRequested();
        EXPECT_EQ(client.calls, (std::vector<std::string>{"requestExit", "requestExit(quit)"}));
        EXPECT_EQ(terminations, 0);
        lock.restore();
    }
}

TEST_F(QuitGuardTest, BeforeTheLockExistsQuittingTerminates)
{
    lockExists = false;
    client.active = true;
    guard.quitRequested();
    EXPECT_EQ(terminations, 1);
}

TEST_F(QuitGuardTest, ATerminationSignalTakesTheGuardedPath)
{
    learnapp::TerminationSignals termination;
    QObject::connect(&termination, &learnapp::TerminationSignals::received, &guard, [this] { guard.quitRequested(); });
    client.active = true;
    std::raise(SIGTERM);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !client.calls.empty(); }));
    EXPECT_EQ(client.calls, (std::vector<std::string>{"requestExit(quit)"}));
    EXPECT_EQ(terminations, 0);
}

} // namespace
