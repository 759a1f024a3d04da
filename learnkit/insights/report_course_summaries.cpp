#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/insights/course_mastery.hpp"
#include "learnkit/insights/report_memory.hpp"
#include "learnkit/insights/report_parts.hpp"
#include "learnkit/insights/report_selection.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/parallel_for.hpp"

#include <algorithm>
#include <cmath>

namespace learnkit::LearningReports {

namespace {

// The records as they stood at `cut`: mocks handed in by then (sessions without a handed-in mock
// always stay), and the answers `keepAnswer` accepts. Nothing is copied.
template <class KeepAnswer>
RecordFilter asOf(Date cut, KeepAnswer keepAnswer)
{
    return {[cut](const SessionRecord& s) { return !s.mock || !s.mock->completedAt || *s.mock->completedAt <= cut; },
            std::move(keepAnswer)};
}

// Absent while nothing is graded, and for marks that give no number (a zero total), so that the
// report can always be written.
std::optional<double> rawPercentage(const std::vector<const Attempt*>& graded)
{
    if (graded.empty()) return std::nullopt;
    double earned = 0;
    double possible = 0;
    for (const auto* a : graded) {
        earned += a->earned();
        possible += a->points;
    }
    const double percentage = 100 * earned / possible;
    if (!std::isfinite(percentage)) return std::nullopt;
    return percentage;
}

ReportCourseSummary summary(const LearningStore& store, const StudyGoal& goal, const RecordFilter& end,
                            const LearningInsights::StudentAttempts& studentAttempts,
                            const LearningInsights::CourseHistory& history, const ReportSelection& selection,
                            const Calendar& calendar)
{
    ReportCourseSummary s;
    // Both ends are cut at their moment, but grades are read as known now. Of the start only the
    // points are compared.
    auto ends = LearningInsights::courseEnds(store, goal, calendar, selection.now, end, selection.interval.start, studentAttempts,
                                             history);
    s.insight = std::move(ends.end);
    CourseInsight atStart;
    atStart.points = std::move(ends.startPoints);
    std::vector<const Attempt*> graded;
    for (const auto* a : selection.submitted) {
        if (!LearningInsights::matches(*a, goal)) continue;
        ++s.submitted;
        if (a->isGraded()) graded.push_back(a);
        if (awaitsMarks(*a)) ++s.pending;
    }
    s.graded = static_cast<std::int64_t>(graded.size());
    s.rawPercentage = rawPercentage(graded);
    s.newCoverage = newCoverage(atStart, s.insight);
    s.progress = progressRows(atStart, s.insight);
    return s;
}

// Whether the records as they stood at `cut` hold every answer of the basis and every session of
// the student: then the basis' grouping is theirs.
bool keepsEverything(const LearningStore& store, const Uuid& studentID, const ReportBasis& basis, Date cut)
{
    if (!basis.holdsEveryAnswer() || (basis.latest && *basis.latest > cut)) return false;
    return std::none_of(store.sessions.begin(), store.sessions.end(), [&](const SessionRecord& s) {
        return s.studentID == studentID && s.mock && s.mock->completedAt && *s.mock->completedAt > cut;
    });
}

} // namespace

std::vector<const StudyGoal*> reportGoals(const LearningStore& store, const Uuid& studentID, Date reference)
{
    std::vector<const StudyGoal*> goals;
    for (const auto& course : CambridgeCurriculum::courses())
        if (const auto* goal = store.goal(studentID, course.id, reference)) goals.push_back(goal);
    return goals;
}

std::vector<ReportCourseSummary> courseSummaries(const LearningStore& store, const StudentProfile& student,
                                                 const ReportSelection& selection, const std::vector<const StudyGoal*>& goals,
                                                 ReportMemory* memory)
{
    const auto reference = selection.reference;
    const auto end = asOf(reference, [reference](const Attempt& a) { return a.date <= reference; });
    std::optional<LearningInsights::StudentAttempts> cut;
    const bool everything = keepsEverything(store, student.id, *selection.basis, reference);
    const auto& studentAttempts = everything ? selection.basis->grouped : cut.emplace(attempts(store, student.id, end));
    // Most of a course's summary is the pass over its history, which holds from one report to the
    // next of the same records; one of an earlier period has its own, not kept.
    std::vector<const LearningInsights::CourseHistory*> kept;
    if (memory && everything) kept = memory->histories(store, student.id, *selection.basis, goals, selection.now);
    // The courses go to several threads, which only read (each with a calendar of its own: one
    // calendar is not for two threads).
    std::vector<ReportCourseSummary> result(goals.size());
    forEachOnThreads(goals.size(), 1, [&](std::size_t i) {
        std::optional<LearningInsights::CourseHistory> own;
        const auto& history = kept.empty() ? own.emplace(*goals[i], selection.now, studentAttempts) : *kept[i];
        result[i] = summary(store, *goals[i], end, studentAttempts, history, selection, student.calendar());
    });
    return result;
}

} // namespace learnkit::LearningReports
