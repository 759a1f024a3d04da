#include "learnkit/insights/student_records.hpp"

#include "learnkit/insights/course_mastery.hpp"
#include "learnkit/insights/daily_progress.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/record_queries.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/parallel_for.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <set>

namespace learnkit {

namespace StudentRecords {

StudentProfile current(const LearningStore& store, Date now)
{
    if (const auto* shown = recordQueries::shownStudent(store)) return *shown;

    StudentProfile fallback;
    fallback.id = Uuid::random();
    fallback.name = "默认学生";
    fallback.timeZoneID = Calendar::currentTimeZoneID();
    fallback.dailyTarget = StudentProfile::defaultDailyTarget;
    fallback.dailyCourseTargets = StudentProfile::defaultDailyCourseTargets();
    fallback.weeklyDays = StudentProfile::defaultWeeklyDays;
    fallback.createdAt = now;
    return fallback;
}

std::vector<const SessionRecord*> sessions(const LearningStore& store, const Uuid& studentID)
{
    return recordQueries::sessionsOf(store, studentID);
}

Date latestGradingDate(const std::vector<const Attempt*>& attempts)
{
    Date latest = distantPast;
    for (const auto* attempt : attempts)
        if (attempt->gradedAt && latest < *attempt->gradedAt) latest = *attempt->gradedAt;
    return latest;
}

std::optional<StudyReport> latestReport(const LearningStore& store, const Uuid& studentID)
{
    const auto& reports = store.reportSnapshots;
    const auto found
        = std::find_if(reports.rbegin(), reports.rend(), [&](const StudyReport& r) { return r.studentID == studentID; });
    if (found == reports.rend()) return std::nullopt;
    return *found;
}

bool anySessionOpen(const LearningStore& store)
{
    return std::any_of(store.sessions.begin(), store.sessions.end(), [](const SessionRecord& s) { return !s.endedAt; });
}

bool nameTaken(const LearningStore& store, std::string_view trimmedName, const std::optional<Uuid>& except)
{
    const auto folded = text::caseFolded(trimmedName);
    return std::any_of(store.students.begin(), store.students.end(),
                       [&](const StudentProfile& p) { return p.id != except && text::caseFolded(p.name) == folded; });
}

std::vector<CourseInsight> courseInsights(const LearningStore& store, const StudentProfile& student, Date now)
{
    return *courseInsights(store, student, now, {});
}

std::optional<std::vector<CourseInsight>> courseInsights(const LearningStore& store, const StudentProfile& student, Date now,
                                                         std::stop_token stop)
{
    const LearningInsights::StudentAttempts studentAttempts(learnkit::attempts(store, student.id));
    // Each course is a pass over its own history: the courses go to several threads, which only read
    // (each with a calendar of its own: one calendar is not for two threads).
    const auto& courses = CambridgeCurriculum::courses();
    std::vector<std::optional<CourseInsight>> found(courses.size());
    forEachOnThreads(courses.size(), 1, [&](std::size_t i) {
        if (!stop.stop_requested()) found[i] = insight(store, student, courses[i].id, now, studentAttempts);
    });
    if (stop.stop_requested()) return std::nullopt;
    std::vector<CourseInsight> result;
    for (auto& insight : found)
        if (insight) result.push_back(std::move(*insight));
    return result;
}

std::optional<CourseInsight> insight(const LearningStore& store, const StudentProfile& student, std::string_view courseCode,
                                     Date asOf)
{
    const auto* goal = store.goal(student.id, courseCode, asOf);
    if (!goal) return std::nullopt;
    return LearningInsights::course(store, *goal, student.calendar(), asOf);
}

std::optional<CourseInsight> insight(const LearningStore& store, const StudentProfile& student, std::string_view courseCode,
                                     Date asOf, const LearningInsights::StudentAttempts& studentAttempts)
{
    const auto* goal = store.goal(student.id, courseCode, asOf);
    if (!goal) return std::nullopt;
    return LearningInsights::course(store, *goal, student.calendar(), asOf, {}, studentAttempts);
}

std::vector<DailyCourseProgress> todayProgress(const LearningStore& store, const StudentProfile& student, Date now)
{
    return dailyCourseProgress(store, student, student.calendar().day(now), now);
}

std::vector<DailyCourseProgress> todayProgress(const LearningStore& store, const StudentProfile& student, Date now,
                                               const std::vector<const Attempt*>& studentAttempts)
{
    return dailyCourseProgress(store, student, student.calendar().day(now), now, studentAttempts);
}

} // namespace StudentRecords

std::string scoreText(std::optional<double> score, GradeStyle style, const GradeScale& scale)
{
    if (!score) return "尚未测评";
    auto figure = numbers::fixed(*score, 1) + " / 100";
    if (style == GradeStyle::letters) return scale.letter(*score) + " · " + figure;
    return figure;
}

std::string courseScoreText(const CourseInsight& insight, GradeStyle style, const GradeScale& scale)
{
    if (insight.sufficient() || !insight.score) return scoreText(insight.score, style, scale);
    return numbers::fixed(*insight.score, 1) + " / 100 · 暂定";
}

std::size_t targetCount(const StudyGoal& goal) { return goal.targets().size(); }

} // namespace learnkit
