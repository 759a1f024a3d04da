/*
 * Prints a walk's figures, the step table first and then either the member's report or each figure
 * with its goal. Stalls and times are gathered into lists, so a line gives the worst of many
 * samples. Bytes written are counted over stretches of time, so an answer and a heartbeat that
 * fall together cannot be told apart; such samples are left out of the byte lines but kept in the
 * stall lines. A walk that stopped early is printed too, so lists may be short or empty.
 */
#include "bench/walk_figures.hpp"

#include "bench/figure_lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace benchfixture {

namespace {

using Figures = WalkFigures;

// Something the student did in the time a heartbeat's writes are counted over.
bool overlaps(WalkClock::time_point from, WalkClock::time_point to, const Figures::Heartbeat& heartbeat, Milliseconds window)
{
    // Touching ends do not overlap. With a heartbeat at 10 s and a window of 2 s, an action from
    // 11.5 s to 13 s overlaps, while one from 12 s to 13 s or from 9 s to 10 s does not.
    const auto windowEnd = heartbeat.start + std::chrono::duration_cast<WalkClock::duration>(window);
    return from < windowEnd && to > heartbeat.start;
}

// The steps whose goals hold a stall too: the launch up to the dashboard answering, the reports
// sheet, the course detail, a practice's start and each next question.
bool stallJudged(const std::string& step)
{
    for (const char* prefix : {"launch:", "dashboard:", "reports:", "course detail:"})
        if (step.starts_with(prefix)) return true;
    // These two are matched inside the name rather than at its front, so whatever precedes them in
    // a step's name does not matter. Renaming a step can silently drop it from the stall goal.
    return step.find(": start → ") != std::string::npos || step.find(": next → ") != std::string::npos;
}

void printStepStalls(const Figures& figures)
{
    std::vector<Milliseconds> stalls;
    std::string over;
    for (const auto& step : figures.steps) {
        if (!stallJudged(step.name)) continue;
        stalls.push_back(step.stall);
        // Compared before rounding, so a stall of 50.4 ms is listed although it prints as 50 ms,
        // and exactly 50 ms is not.
        if (step.stall.count() > 50) over += " " + step.name + " (" + std::to_string(std::lround(step.stall.count())) + " ms);";
    }
    printWorst("LongestStall during a screen's step", stalls, 50,
               "steps: launch, dashboard, reports, course detail, practice start and next");
    if (!over.empty()) std::printf("  over 50 ms:%s\n", over.c_str());
}

} // namespace

void printSteps(const Figures& figures)
{
    std::printf("%-56s %10s %15s\n", "step", "time", "longest stall");
    for (const auto& step : figures.steps)
        std::printf("%-56s %7.0f ms %12.0f ms%s\n", step.name.c_str(), step.time.count(), step.stall.count(),
                    step.painted ? "" : "  (no paint seen)");
}

void printWalk(const Figures& figures)
{
    printSteps(figures);
    if (figures.member) return printMemberWalk(figures);

    std::printf("DashboardUsable = %.3f s after exec (goal: at most 1.500 s): %s\n", figures.dashboardUsable,
                verdict(figures.dashboardUsable <= 1.5));
    printTime("ReportsSheet open", figures.reportsOpen, 500);
    printTime("ReportsSheet close", figures.reportsClose, 500);
    printTime("ReportsWeekTab", figures.reportsWeek, 300);
    printTime("CourseDetail open", figures.detailOpen, 200);
    printTime("CourseDetail close", figures.detailClose, 200);

    // Filled across all practices, unlike the feedback and next lists, which start afresh for each
    // source.
    std::vector<Milliseconds> submitStalls;
    std::vector<std::uint64_t> answerBytes;
    for (const auto& practice : figures.practices) {
        printTime("PracticeStart (" + practice.source + ")", practice.start, 300);
        std::vector<Milliseconds> feedback, next;
        for (const auto& answer : practice.answers) {
            feedback.push_back(answer.feedback);
            next.push_back(answer.next);
            submitStalls.push_back(answer.submitStall);
            // One overlapping heartbeat is enough to drop the answer's bytes, since they would
            // include that heartbeat's writes.
            const bool alone = std::none_of(figures.heartbeats.begin(), figures.heartbeats.end(), [&](const auto& heartbeat) {
                return overlaps(answer.from, answer.to, heartbeat, figures.heartbeatWindow);
            });
            if (alone) answerBytes.push_back(answer.bytes);
        }
        printWorst("SubmitToFeedback (" + practice.source + ")", feedback, 100, "answers");
        printWorst("NextToQuestion (" + practice.source + ")", next, 100, "answers");
    }

    std::vector<Milliseconds> heartbeatStalls;
    std::vector<std::uint64_t> heartbeatBytes;
    for (const auto& heartbeat : figures.heartbeats) {
        heartbeatStalls.push_back(heartbeat.stall);
        // Checked against every step, not just answers, because any action on screen may write
        // during the window.
        const bool alone = std::none_of(figures.steps.begin(), figures.steps.end(), [&](const auto& step) {
            return overlaps(step.from, step.to, heartbeat, figures.heartbeatWindow);
        });
        if (alone) heartbeatBytes.push_back(heartbeat.bytes);
    }
    printWorst("LongestStall during a heartbeat", heartbeatStalls, 50, "heartbeats");
    printWorst("LongestStall during a keystroke", figures.keystrokes, 50, "keystrokes");
    printWorst("LongestStall during a submit", submitStalls, 50, "submits");
    printStepStalls(figures);
    printBytes("BytesWritten per answer", answerBytes, "answers without a heartbeat", figures.writesUncounted);
    printBytes("BytesWritten per heartbeat", heartbeatBytes, "heartbeats alone", figures.writesUncounted);

    printPeakMemory(figures.peakResident, figures.fileSize, 1.6);
}

} // namespace benchfixture
