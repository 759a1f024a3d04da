#pragma once

#include "bench/main_thread_probe.hpp"
#include "bench/member_figures.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace benchfixture {

// What the walk measured: every step in order, then what the goals are judged on.
struct WalkFigures {
    struct Step {
        std::string name;
        // Until its result was on screen, from the moment the student acted.
        Milliseconds time;
        // The longest main-thread stall meanwhile.
        Milliseconds stall;
        // False: nothing was painted; the time is when the screen's state first held.
        bool painted = true;
        WalkClock::time_point from;
        WalkClock::time_point to;
    };
    struct Answer {
        Milliseconds feedback;
        Milliseconds next;
        Milliseconds submitStall;
        WalkClock::time_point from;
        WalkClock::time_point to;
        std::uint64_t bytes = 0;
    };
    struct Heartbeat {
        WalkClock::time_point start;
        WalkClock::time_point end;
        Milliseconds stall;
        std::uint64_t bytes = 0;
    };
    struct Practice {
        std::string source;
        Milliseconds start;
        std::vector<Answer> answers;
        // From the click on its start to the click on its end, and what was written meanwhile.
        WalkClock::time_point from;
        WalkClock::time_point to;
        std::uint64_t bytes = 0;
    };

    std::vector<Step> steps;
    // Seconds from exec to the first click on the dashboard answered.
    double dashboardUsable = 0;
    std::optional<Milliseconds> reportsOpen, reportsWeek, reportsClose, detailOpen, detailClose;
    std::vector<Practice> practices;
    std::vector<Heartbeat> heartbeats;
    // The window each heartbeat's bytes are counted over, from its start.
    Milliseconds heartbeatWindow{0};
    // The longest stall around each keystroke in the answer fields.
    std::vector<Milliseconds> keystrokes;
    std::uint64_t peakResident = 0;
    std::uint64_t fileSize = 0;
    // The data folder is on tmpfs, where writes cannot be counted.
    bool writesUncounted = false;
    // The member walk's own figures; the steps above are its steps.
    std::optional<MemberFigures> member;
};

void printSteps(const WalkFigures& figures);
// Prints every step, then each figure with its goal and whether it was met.
void printWalk(const WalkFigures& figures);

} // namespace benchfixture
