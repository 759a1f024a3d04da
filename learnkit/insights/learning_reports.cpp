/*
 * Assembles a study report for one student and interval. It takes a basis of the student's
 * records, selects the interval's answers and sessions from it, and works out the course summaries
 * in a side job while the calling thread fills in the digest, daily progress, counts and times.
 * The two meet at beside.finish(), after which recommendations and encouragement are drawn from
 * the summaries. A ReportMemory supplies the basis and the digest's states; without one, the basis
 * is built for this report alone.
 */
#include "learnkit/insights/learning_reports.hpp"

#include "learnkit/insights/daily_progress.hpp"
#include "learnkit/insights/practice_planner.hpp"
#include "learnkit/insights/report_digest_input.hpp"
#include "learnkit/insights/report_memory.hpp"
#include "learnkit/insights/report_parts.hpp"
#include "learnkit/insights/report_selection.hpp"
#include "learnkit/insights/report_version.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/day_starts.hpp"
#include "learnkit/support/job_queue.hpp"

#include <algorithm>
#include <set>

namespace learnkit::LearningReports {

namespace {

template <class Pred>
std::int64_t countOf(const std::vector<const Attempt*>& answers, Pred pred)
{
    return std::count_if(answers.begin(), answers.end(), [&](const Attempt* a) { return pred(*a); });
}

// Recorded seconds per phase prorated by the share of each span's wall-clock extent inside the
// interval, in one pass (each phase's sum in span order).
void addSeconds(StudyReport& r, const ReportSelection& s)
{
    for (const auto* span : s.basis->spans) {
        // A reference to the total to add to; a phase other than the three named ones counts as
        // pause.
        auto& seconds = span->phase == StudyPhase::answering   ? r.answerSeconds
                        : span->phase == StudyPhase::reviewing ? r.reviewSeconds
                        : span->phase == StudyPhase::waiting   ? r.waitingSeconds
                                                               : r.pauseSeconds;
        seconds += span->secondsIn(s.interval);
    }
}

// A span anywhere in time counts as a measurement of its session.
std::int64_t unmeasuredSessions(const ReportSelection& s)
{
    // The binary search relies on the basis keeping these ids sorted.
    const auto& measured = s.basis->measuredSessions;
    return std::count_if(s.periodSessions.begin(), s.periodSessions.end(), [&](const SessionRecord* session) {
        return !std::binary_search(measured.begin(), measured.end(), session->id);
    });
}

// Counts distinct days with a submitted answer: three answers on Monday and one on Thursday make
// 2.
std::int64_t learningDays(const ReportSelection& s, const Calendar& calendar)
{
    std::set<Date> days;
    DayStarts dayOf(calendar);
    for (const auto* a : s.submitted) days.insert(dayOf(a->date));
    return static_cast<std::int64_t>(days.size());
}

// Plans each course by itself, then merges the lists against the same reference date.
std::vector<PracticeRecommendation> recommendations(const std::vector<ReportCourseSummary>& courses, Date reference)
{
    std::vector<std::vector<PracticeRecommendation>> perCourse;
    perCourse.reserve(courses.size());
    for (const auto& course : courses) perCourse.push_back(PracticePlanner::recommendations(course.insight, reference));
    return combinedRecommendations(std::move(perCourse), reference);
}

} // namespace

StudyReport make(const LearningStore& store, const StudentProfile& student, ReportPeriod period, const DateInterval& interval,
                 Date now, ReportMemory* memory)
{
    // Declared out here so that a basis built for this call lives until the report is done:
    // `basis` refers into it.
    std::optional<ReportBasis> ownBasis;
    const auto& basis = memory ? *memory->basis(store, student.id, now) : *(ownBasis = reportBasis(store, student.id, now));
    const auto selection = select(store, student, interval, now, basis);
    // Goals are taken as of the selection's reference date, which the recommendations below use
    // too.
    const auto goals = reportGoals(store, student.id, selection.reference);
    // The course summaries and the digest each keep several threads busy, and neither needs the
    // other: they go side by side.
    std::vector<ReportCourseSummary> courses;
    JobQueue beside(1); // declared after `courses`: leaving early, it waits for the summaries first
    // The job writes `courses` through a reference, so nothing here may touch it before
    // beside.finish().
    beside.add([&] { courses = courseSummaries(store, student, selection, goals, memory); });
    const auto independent = selection.independentPeriodCount();

    StudyReport r;
    r.id = Uuid::random();
    r.studentID = student.id;
    r.period = period;
    r.start = interval.start;
    r.end = interval.end;
    r.timeZoneID = student.timeZoneID;
    r.generatedAt = now;
    r.version = nextVersion(store.reportSnapshots, student.id, period, interval);
    r.rulesVersion = StudyReport::currentRulesVersion;
    // Both stay null without a memory, and the digest is then called with null for each.
    auto* digestStates = memory ? &memory->digestStates() : nullptr;
    auto* sessionBytes = memory ? &memory->sessionBytes() : nullptr;
    // Both are handed the store's records and changes before the digest uses them.
    if (memory) {
        digestStates->follow(store.attempts, store.changes);
        sessionBytes->follow(store.sessions, store.changes);
    }
    r.sourceDigest = ReportDigest::digest(digestInputs(store, student, selection, goals), digestStates, sessionBytes);
    r.dailyTarget = student.totalDailyCourseTarget();
    // Takes the independent answers the basis already holds, which spares selecting them again;
    // the interval is applied inside the call.
    r.dailyCourseProgress = dailyCourseProgress(store, student, interval, selection.basis->independent);
    r.weeklyDays = student.weeklyDays;
    r.learningDays = learningDays(selection, student.calendar());
    r.submitted = static_cast<std::int64_t>(selection.submitted.size());
    r.graded = countOf(selection.submitted, [](const Attempt& a) { return a.isGraded(); });
    r.pending = countOf(selection.submitted, awaitsMarks);
    // Submitted answers that are not independent: 12 submitted with 9 independent gives 3.
    r.corrections = r.submitted - independent;
    // Counted among all of the period's answers, not the submitted ones used above.
    r.voided = countOf(selection.periodAnswers, [](const Attempt& a) { return a.isVoided(); });
    addSeconds(r, selection);
    r.unmeasuredSessions = unmeasuredSessions(selection);
    // Waits for the summaries; the lines below are the first to read them.
    beside.finish();
    r.recommendations = recommendations(courses, selection.reference);
    r.encouragement = encouragement(courses, r.submitted, independent);
    // Moved last, since both calls above still read the summaries.
    r.courses = std::move(courses);
    return r;
}

} // namespace learnkit::LearningReports
