/*
 * Checks that TurnChanges gathers the change signals of several components into one signal on a
 * later turn of the Qt event loop, or sends it at once through announceNow(). The tests toggle a
 * SessionLifecycle and count announcements, with processEvents() standing for the passing of a
 * turn.
 */
#include "learnapp/controller/turn_changes.hpp"

#include "learnapp/controller/session/session_lifecycle.hpp"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace learnapp {
namespace {

// A component whose change is one call away.
struct Component {
    SessionLifecycle lifecycle;
    // Toggles between no work and bankFetch, so each call sets a value different from the one
    // before.
    void change() { lifecycle.setWork(lifecycle.busy() ? std::nullopt : std::optional(BackgroundWork::bankFetch)); }
};

TEST(TurnChanges, ChangesOfOneTurnAreAnnouncedOnceInTheNext)
{
    Component first, second;
    TurnChanges changes(nullptr);
    changes.follow(first.lifecycle, &SessionLifecycle::changed).follow(second.lifecycle, &SessionLifecycle::changed);
    int announced = 0;
    QObject::connect(&changes, &TurnChanges::changed, [&] { ++announced; });

    first.change();
    second.change();
    // The first component changes twice, making three signals from two sources for one
    // announcement.
    first.change();
    EXPECT_EQ(announced, 0) << "never halfway through an operation";
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 1);

    second.change();
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 2) << "a later turn is announced again";
}

TEST(TurnChanges, AnAnnouncementAtOnceTakesWhatWasGatheredBeforeIt)
{
    Component component;
    TurnChanges changes(nullptr);
    changes.follow(component.lifecycle, &SessionLifecycle::changed);
    int announced = 0;
    QObject::connect(&changes, &TurnChanges::changed, [&] { ++announced; });

    component.change();
    changes.announceNow();
    EXPECT_EQ(announced, 1);
    // Gives an announcement still queued from change() its chance to run.
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 1) << "what came before is not announced twice";
}

} // namespace
} // namespace learnapp
