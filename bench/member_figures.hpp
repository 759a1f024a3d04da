#pragma once

#include "bench/main_thread_probe.hpp"
#include "bench/service_answers.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace benchfixture {

struct WalkFigures;

// What the member walk measured besides its steps.
struct MemberFigures {
    // A sync cycle, from the account turning busy with it to the account no longer busy.
    struct Sync {
        WalkClock::time_point start;
        WalkClock::time_point end;
        // The account's status once it was over.
        std::string outcome;
        // The longest main-thread stall during it.
        Milliseconds stall{0};
    };
    struct Period {
        WalkClock::time_point from;
        WalkClock::time_point to;
        std::uint64_t bytes = 0;
        Milliseconds stall{0};
    };

    // From the click on login to the dashboard usable with the first sync over.
    std::optional<Milliseconds> signIn;
    Milliseconds signInStall{0};
    // The account's status when that sync did not complete (this computer's records then did not reach
    // the service, or its reply was not read); empty when it did.
    std::string firstSyncFailure;
    Period idle;
    Period practising;
    std::size_t answers = 0;
    std::vector<Sync> syncs;
    ServiceAnswers service;
};

// The member walk's figures (its steps printed before), each with its goal and whether it was met.
void printMemberWalk(const WalkFigures& figures);

} // namespace benchfixture
