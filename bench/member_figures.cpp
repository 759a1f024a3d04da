#include "bench/member_figures.hpp"

#include "bench/figure_lines.hpp"
#include "bench/walk_figures.hpp"

#include <cstdio>

namespace benchfixture {

namespace {

// Ours: signing in brings the local records in and uploads them; the dashboard answers within this.
constexpr double signInGoal = 5000;
constexpr double stallGoal = 50;
constexpr double peakGoal = 3.0;

bool within(const MemberFigures::Period& period, WalkClock::time_point at) { return at >= period.from && at < period.to; }

double seconds(WalkClock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The walk got through the period (it may have stopped before).
bool complete(const MemberFigures::Period& period) { return period.to > period.from; }

std::optional<Milliseconds> measured(const MemberFigures::Period& period, Milliseconds value)
{
    return complete(period) ? std::optional(value) : std::nullopt;
}

void printSyncs(const MemberFigures& member)
{
    std::printf("%-10s %9s %9s %15s  %s\n", "sync", "start", "took", "longest stall", "then shown");
    const auto origin = member.syncs.empty() ? WalkClock::time_point() : member.syncs.front().start;
    for (std::size_t i = 0; i < member.syncs.size(); ++i) {
        const auto& sync = member.syncs[i];
        const char* when = within(member.idle, sync.start) ? "idle" : within(member.practising, sync.start) ? "practice" : "";
        std::printf("%-2zu %-7s %7.1f s %7.1f s %12.0f ms  %s\n", i + 1, when, seconds(sync.start - origin),
                    seconds(sync.end - sync.start), sync.stall.count(), sync.outcome.c_str());
    }
}

void printAnswers(const ServiceAnswers& service, std::size_t answers)
{
    if (!service.failure.empty())
        return std::printf("AnswersOnService: the service's snapshot was not read (%s): missed\n", service.failure.c_str()),
               void();
    const bool met = service.given >= answers && service.given > 0 && service.held == service.given;
    std::printf("AnswersOnService = %zu of %zu answers (revision %lld; goal: every answer): %s\n", service.held, service.given,
                static_cast<long long>(service.revision), verdict(met));
}

} // namespace

void printMemberWalk(const WalkFigures& figures)
{
    const auto& member = *figures.member;
    printSyncs(member);

    if (member.firstSyncFailure.empty())
        printTime("SignIn to a usable dashboard", member.signIn, signInGoal);
    else
        std::printf("SignIn to a usable dashboard = %.0f ms, but its first sync did not complete (%s): missed\n",
                    member.signIn ? member.signIn->count() : 0.0, member.firstSyncFailure.c_str());
    printTime("LongestStall during sign-in", member.signIn ? std::optional(member.signInStall) : std::nullopt, stallGoal);
    std::vector<Milliseconds> idleSyncs, practiceSyncs;
    for (const auto& sync : member.syncs) {
        if (within(member.idle, sync.start)) idleSyncs.push_back(sync.stall);
        if (within(member.practising, sync.start)) practiceSyncs.push_back(sync.stall);
    }
    printWorst("LongestStall during a sync while idle", idleSyncs, stallGoal, "syncs");
    printWorst("LongestStall during a sync while practising", practiceSyncs, stallGoal, "syncs");
    printTime("LongestStall while idle", measured(member.idle, member.idle.stall), stallGoal);
    printTime("LongestStall while practising", measured(member.practising, member.practising.stall), stallGoal);

    const double idleMinutes = seconds(member.idle.to - member.idle.from) / 60;
    char over[96];
    std::snprintf(over, sizeof over, " (%.1f idle minutes)", idleMinutes);
    if (!complete(member.idle))
        std::printf("BytesWritten per idle minute: not measured (goal: at most 1 MB): missed\n");
    else
        printBytes(std::string("BytesWritten per idle minute") + over, static_cast<double>(member.idle.bytes) / idleMinutes,
                   figures.writesUncounted);
    std::snprintf(over, sizeof over, " (the practice's writes, syncs included, over its %zu answers)", member.answers);
    if (!complete(member.practising) || member.answers == 0)
        std::printf("BytesWritten per answer: not measured (goal: at most 1 MB): missed\n");
    else
        printBytes(std::string("BytesWritten per answer") + over,
                   static_cast<double>(member.practising.bytes) / static_cast<double>(member.answers), figures.writesUncounted);
    printPeakMemory(figures.peakResident, figures.fileSize, peakGoal);
    printAnswers(member.service, member.answers);
}

} // namespace benchfixture
