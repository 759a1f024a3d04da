/*
 * Builds one row per catalogue course: the student's independent answers inside an interval, and
 * the number of days that reached the course's target. The overloads form a chain. The first
 * fetches the student's attempts, the second cuts them at `now` and has
 * LearningInsights::independent select from what is left, and the third sorts the selected answers
 * by course and start of day. Rows are looked up by catalogue id, so an answer whose course is
 * empty or not in the catalogue counts in no row.
 */
#include "learnkit/insights/daily_progress.hpp"

#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/day_starts.hpp"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace learnkit {

namespace {

constexpr std::int64_t fallbackTarget = 20; // for a course missing from the student's own targets

using MockCourses = std::unordered_map<Uuid, std::string>;

MockCourses mockCourses(const LearningStore& store, const Uuid& studentID)
{
    MockCourses result;
    for (const auto& session : store.sessions)
        if (session.studentID == studentID && session.mock) result[session.id] = session.mock->paper.blueprint.courseCode;
    return result;
}

// The question's curriculum course, else the mock paper's, else the course owning the chapter;
// empty when none applies.
std::string courseOf(const Attempt& attempt, const MockCourses& mocks)
{
    // The result is later matched against catalogue ids, so all three sources have to speak of a
    // course by the same identifier.
    if (attempt.questionSnapshot && attempt.questionSnapshot->context) return attempt.questionSnapshot->context->courseCode;
    if (const auto found = mocks.find(attempt.sessionID); found != mocks.end()) return found->second;
    if (const auto* course = CambridgeCurriculum::course(attempt.chapterID)) return course->id;
    return {};
}

std::int64_t targetFor(const StudentProfile& student, const std::string& courseID)
{
    // Only a missing entry gets the fallback; a stored target is used as it stands, even if it is
    // zero.
    const auto& targets = student.courseTargets();
    const auto found = targets.find(courseID);
    return found == targets.end() ? fallbackTarget : found->second;
}

} // namespace

std::vector<DailyCourseProgress> dailyCourseProgress(const LearningStore& store, const StudentProfile& student,
                                                     const DateInterval& interval, Date now)
{
    return dailyCourseProgress(store, student, interval, now, attempts(store, student.id));
}

std::vector<DailyCourseProgress> dailyCourseProgress(const LearningStore& store, const StudentProfile& student,
                                                     const DateInterval& interval, Date now,
                                                     const std::vector<const Attempt*>& studentAttempts)
{
    // The cut at `now` comes first, so that a later answer neither counts nor affects which
    // answers are independent.
    std::vector<const Attempt*> upToNow;
    for (const auto* attempt : studentAttempts)
        if (attempt->date <= now) upToNow.push_back(attempt);
    // Only answers inside the interval count, and whether one is the first to its question depends on
    // the answers to that question alone: the rest of a long history is left out of the sorting.
    std::unordered_set<std::string_view> asked;
    for (const auto* attempt : upToNow)
        if (interval.contains(attempt->date)) asked.insert(attempt->questionID);
    // Earlier answers to an asked question must stay. With an interval of 8 to 14 March, a
    // question answered on 1 and 10 March keeps both answers, so the second can be seen as a
    // repeat; one answered only on 1 March is dropped.
    std::erase_if(upToNow, [&](const Attempt* attempt) { return !asked.contains(attempt->questionID); });
    return dailyCourseProgress(store, student, interval, LearningInsights::independent(std::move(upToNow)));
}

std::vector<DailyCourseProgress> dailyCourseProgress(const LearningStore& store, const StudentProfile& student,
                                                     const DateInterval& interval,
                                                     const std::vector<const Attempt*>& independentUpToNow)
{
    const auto mocks = mockCourses(store, student.id);
    const auto calendar = student.calendar();
    std::map<std::string, std::map<Date, std::int64_t>> answersPerDay; // course → start of day → answers
    DayStarts dayOf(calendar);
    // The list still holds answers from before the interval, kept for judging independence, so the
    // dates are tested again here.
    for (const auto* attempt : independentUpToNow)
        if (interval.contains(attempt->date)) ++answersPerDay[courseOf(*attempt, mocks)][dayOf(attempt->date)];

    std::vector<DailyCourseProgress> rows;
    for (const auto& course : CambridgeCurriculum::courses()) {
        DailyCourseProgress row{course.id, targetFor(student, course.id), 0, 0};
        // Days without answers have no entry and so never count as completed. With a target of 20
        // and days of 25, 20 and 7 answers, the row gets 52 answers and 2 completed days.
        if (const auto found = answersPerDay.find(course.id); found != answersPerDay.end()) {
            for (const auto& [day, count] : found->second) {
                row.independentCount += count;
                if (count >= row.target) ++row.completedDays;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace learnkit
