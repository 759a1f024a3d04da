#pragma once

#include "bench/main_thread_probe.hpp"
#include "bench/screen_driver.hpp"
#include "bench/sync_watch.hpp"
#include "bench/walk_figures.hpp"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class QWidget;

namespace learnapp {
class AppDelegate;
class AppModel;
class RootView;
} // namespace learnapp

namespace benchfixture {

// What a student does in the real application, from its launch to the quit command: the local
// records and the profile, a click on the dashboard, the study reports and their week tab, a
// course's detail, then a practice session on the curriculum and one on the demo questions (ten
// answers each at a student's pace, heartbeats meanwhile), each ended with the administrator
// password. Each step waits for its result on screen and throws WalkFailure when it does not come.
//
// Or a member's (member_walk.cpp): signs in on the login screen with this computer's records brought
// into the account, stays on the dashboard through three syncs, then practises ten answers through
// two more and one after, and finally asks the service whether it holds every answer.
class StudentWalk {
public:
    struct Pace {
        int answers = 10;
        // Heartbeats each practice session lives through at least.
        int heartbeats = 4;
        // From a question on screen to its submit.
        std::chrono::milliseconds answering{6000};
        std::chrono::milliseconds keystroke{150};
        // From one result on screen to the next action.
        std::chrono::milliseconds pause{500};
    };

    StudentWalk(learnapp::AppDelegate& delegate, const MainThreadProbe& probe, WalkClock::time_point started, Pace pace);

    // Around each heartbeat tick (the observed clock calls them).
    void heartbeatStarting();
    void heartbeatDone();

    // Everything up to the quit command, which ends the event loop.
    void run();
    // The member's walk instead, against the membership service at `endpoint`.
    void runMember(const std::string& endpoint);
    // The event loop has ended: the quit's time, and the figures only known at the end.
    WalkFigures& finish(WalkClock::time_point ended);
    // What the window shows now, for a step that did not come: the screen, the sheet, the messages.
    std::string shown() const;

private:
    using Shown = ScreenDriver::Shown;
    struct Keystroke {
        WalkClock::time_point from;
        WalkClock::time_point to;
    };

    QString screen() const;
    QWidget* sheet() const;
    bool sheetShown(const char* name) const;
    bool onDashboard() const;
    bool questionShown() const;
    bool usable(const char* name) const;
    bool trendShown() const;
    std::function<void()> clicking(const std::string& step, const char* name) const;

    // Keeps the step's figures; the next action comes a pause after it.
    WalkFigures::Step record(const std::string& name, WalkClock::time_point from, const Shown& shown);
    WalkClock::time_point after(const Shown& shown) const { return shown.at + pace_.pause; }

    Shown loginScreen();
    Shown launch();
    Shown dashboardClick(Shown dashboard);
    Shown reports(Shown before);
    Shown courseDetail(Shown before);
    // A practice session: its start, the answers, `meanwhile` (given its start) and its end with the password.
    Shown practice(const std::string& source, Shown before, const std::function<void(WalkClock::time_point)>& meanwhile);
    Shown answer(const std::string& step, Shown question, WalkFigures::Practice& practice);
    void type(const std::string& step, const char* field, const std::string& text, WalkClock::time_point until);
    // The student keeps answering the question on screen until `enough`; throws "`missing`" after `limit`.
    void keepAnswering(const std::string& step, const std::function<bool()>& enough, WalkClock::duration limit,
                       const std::string& missing);
    void liveThroughHeartbeats(const std::string& step, int count, WalkClock::time_point since);
    Shown enterPassword(const std::string& step, Shown gate, ScreenDriver::Condition then, ScreenDriver::Target target);
    Shown useDemoQuestions(Shown before);
    void noteMessage();
    void quit(Shown last);

    // The member's steps.
    Shown signIn(Shown login);
    void typeInto(const std::string& step, const char* field, const std::string& text);
    Shown idleThroughSyncs(Shown dashboard);
    Shown practiseThroughSyncs(Shown dashboard);
    Shown lastSync(Shown dashboard);
    void finishMember();

    learnapp::AppModel& model_;
    learnapp::RootView& root_;
    QWidget& window_;
    const MainThreadProbe& probe_;
    WalkClock::time_point started_;
    Pace pace_;
    ScreenDriver driver_;
    WalkFigures figures_;
    std::vector<Keystroke> keystrokes_;
    std::vector<std::string> messages_;
    WalkClock::time_point quitAt_;
    // The heartbeat under way: its start and the bytes written before it.
    WalkClock::time_point heartbeatStart_;
    std::uint64_t heartbeatBytes_ = 0;
    // The member walk's.
    std::string endpoint_;
    std::optional<SyncWatch> syncs_;
    // The ids of the answers the member gave.
    std::vector<std::string> memberAnswers_;
};

} // namespace benchfixture
