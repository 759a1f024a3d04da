/*
 * Checks the state machine behind a session, which moves between idle, starting, active,
 * interrupted and resuming, together with its reopened mark and its background work. A table
 * applies one transition to a fresh lifecycle per row and compares the resulting state and the
 * number of changed signals. The other tests follow the reopened mark and the work slot over
 * several calls. Throughout, a call that does not fit the current state is ignored without a
 * signal.
 */
#include "learnapp/controller/session/session_lifecycle.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace learnapp {
namespace {

// Brings a lifecycle to `state` through the transitions a session takes.
void reach(SessionLifecycle& lifecycle, SessionState state)
{
    switch (state) {
    case SessionState::idle: return;
    case SessionState::starting: lifecycle.beginStart(); return;
    // A new lifecycle goes from idle to active on lockedDown() alone, so no start is needed first.
    // The caller asserts the state it reached.
    case SessionState::active: lifecycle.lockedDown(); return;
    case SessionState::interrupted: lifecycle.reopen(); return;
    case SessionState::resuming:
        lifecycle.reopen();
        lifecycle.beginResume();
        return;
    }
}

TEST(SessionLifecycle, EveryTransitionThatMovesTheStateAnnouncesItOnceAndNoOtherDoes)
{
    struct Case {
        const char* name;
        SessionState from;
        std::function<void(SessionLifecycle&)> transition;
        SessionState to;
    };
    // Rows whose two states are equal are calls that must be ignored: interrupt() moves an active
    // session to interrupted, but leaves an idle one idle.
    const Case cases[] = {
        {"start", SessionState::idle, [](auto& l) { l.beginStart(); }, SessionState::starting},
        {"start while starting", SessionState::starting, [](auto& l) { l.beginStart(); }, SessionState::starting},
        {"start abandoned", SessionState::starting, [](auto& l) { l.abandonStart(); }, SessionState::idle},
        {"abandon with no start", SessionState::active, [](auto& l) { l.abandonStart(); }, SessionState::active},
        {"locked down", SessionState::starting, [](auto& l) { l.lockedDown(); }, SessionState::active},
        {"locked down again", SessionState::active, [](auto& l) { l.lockedDown(); }, SessionState::active},
        {"lock refused", SessionState::starting, [](auto& l) { l.lockRefused(); }, SessionState::idle},
        {"interrupted", SessionState::active, [](auto& l) { l.interrupt(); }, SessionState::interrupted},
        {"interrupt with none running", SessionState::idle, [](auto& l) { l.interrupt(); }, SessionState::idle},
        {"resume", SessionState::interrupted, [](auto& l) { l.beginResume(); }, SessionState::resuming},
        {"resume failed", SessionState::resuming, [](auto& l) { l.resumeFailed(); }, SessionState::interrupted},
        {"resumed", SessionState::resuming, [](auto& l) { l.resumed(); }, SessionState::active},
        {"resumed with no resume", SessionState::interrupted, [](auto& l) { l.resumed(); }, SessionState::interrupted},
        {"ended", SessionState::interrupted, [](auto& l) { l.end(); }, SessionState::idle},
        {"ended while idle", SessionState::idle, [](auto& l) { l.end(); }, SessionState::idle},
    };
    for (const auto& c : cases) {
        SessionLifecycle lifecycle;
        reach(lifecycle, c.from);
        ASSERT_EQ(lifecycle.state(), c.from) << c.name;
        int changed = 0;
        // Connected only after reach(), so the signals sent while setting up the starting state
        // are not counted.
        QObject::connect(&lifecycle, &SessionLifecycle::changed, [&] { ++changed; });
        c.transition(lifecycle);
        EXPECT_EQ(lifecycle.state(), c.to) << c.name;
        // Idle to starting expects one signal; interrupted to interrupted, as when resumed() comes
        // without a resume, expects none.
        EXPECT_EQ(changed, c.from == c.to ? 0 : 1) << c.name;
    }
}

TEST(SessionLifecycle, AReopenedSessionIsKnownUntilItLocksDownOrEnds)
{
    SessionLifecycle lifecycle;
    lifecycle.reopen();
    EXPECT_TRUE(lifecycle.reopened());
    lifecycle.beginResume();
    lifecycle.resumeFailed();
    EXPECT_TRUE(lifecycle.reopened()) << "a failed resume keeps it";

    int changed = 0;
    QObject::connect(&lifecycle, &SessionLifecycle::changed, [&] { ++changed; });
    // Ending changes both the state and the reopened mark, yet listeners hear of it once.
    lifecycle.end();
    EXPECT_FALSE(lifecycle.reopened());
    EXPECT_EQ(changed, 1);
}

TEST(SessionLifecycle, BackgroundWorkHoldsNewWorkBackAndOnlyItsOwnEndReleasesIt)
{
    SessionLifecycle lifecycle;
    int changed = 0;
    QObject::connect(&lifecycle, &SessionLifecycle::changed, [&] { ++changed; });
    EXPECT_TRUE(lifecycle.canBeginWork());

    lifecycle.setWork(BackgroundWork::paperPreparation);
    lifecycle.setWork(BackgroundWork::paperPreparation);
    EXPECT_EQ(changed, 1) << "the same work again is no change";
    EXPECT_TRUE(lifecycle.busy());
    EXPECT_FALSE(lifecycle.canBeginWork());

    // The caller names the work it ends. A name that does not match the running work neither frees
    // the slot nor sends a signal.
    lifecycle.endWork(BackgroundWork::bankFetch);
    EXPECT_EQ(lifecycle.work(), BackgroundWork::paperPreparation) << "another work's end leaves it running";
    lifecycle.endWork(BackgroundWork::paperPreparation);
    EXPECT_FALSE(lifecycle.busy());
    // Two signals in all: the first setWork() and the matching endWork(). The repeated set and the
    // end of bankFetch added none.
    EXPECT_EQ(changed, 2);

    // No background work is left at this point, so the refusal comes from the starting state
    // alone.
    lifecycle.beginStart();
    EXPECT_FALSE(lifecycle.canBeginWork()) << "a start holds work back too";
}

} // namespace
} // namespace learnapp
