#include "learnkit/curriculum/study_schedule.hpp"

#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

namespace learnkit {

std::string_view rawValue(ScheduledPaperKind kind) { return kind == ScheduledPaperKind::daily ? "daily" : "full"; }

std::string_view label(ScheduledPaperProgress progress)
{
    switch (progress) {
    case ScheduledPaperProgress::notStarted: return "待完成";
    case ScheduledPaperProgress::blank: return "空白/作废交卷 · 需补做";
    case ScheduledPaperProgress::pending: return "已交卷 · 待批改/复核";
    case ScheduledPaperProgress::graded: return "已交卷 · 已评分";
    }
    return {};
}

std::string ScheduledPaperTask::id() const
{
    const auto seconds = static_cast<std::int64_t>(day.unixSeconds()); // the fraction is dropped
    return numbers::integer(seconds) + "-" + blueprint.courseCode + "-" + std::string(rawValue(kind));
}

std::string ScheduledPaperTask::title() const
{
    const auto* course = CambridgeCurriculum::courseWithID(blueprint.courseCode);
    return course ? course->title : blueprint.courseCode;
}

namespace {

bool hasAnswer(const Attempt& a) { return a.responseText || a.selectedIndex >= 0 || a.drawingPNG; }

// Answers of the session that count for its progress: not voided, not handed in blank, answered.
std::vector<const Attempt*> countedAttempts(const LearningStore& store, const Uuid& sessionID)
{
    std::vector<const Attempt*> counted;
    for (const auto& a : store.attempts)
        if (a.sessionID == sessionID && !a.isVoided() && a.gradingStatus != GradingStatus::unanswered && hasAnswer(a))
            counted.push_back(&a);
    return counted;
}

// Whether the session is a sitting of the task's paper, handed in within the day.
bool sits(const ScheduledPaperTask& task, const SessionRecord& session, const DateInterval& today)
{
    const auto& goal = task.goal;
    if (session.studentID != goal.studentID || !session.mock) return false;
    const auto& mock = *session.mock;
    if (!mock.completedAt || mock.abandoned || !today.contains(*mock.completedAt)) return false;
    const auto& paper = mock.paper.blueprint;
    if (paper.courseCode != task.blueprint.courseCode || paper.tier != task.blueprint.tier) return false;
    if (task.kind == ScheduledPaperKind::full) return !paper.isDailyPractice() && paper.id == task.blueprint.id;
    return paper.isDailyPractice()
           && std::all_of(paper.dailyChapterIDs->begin(), paper.dailyChapterIDs->end(),
                          [&](const std::string& id) { return goal.chapterIDs.contains(id); });
}

} // namespace

ScheduledPaperProgress ScheduledPaperTask::progress(const LearningStore& store, const Calendar& calendar) const
{
    const Date start = calendar.startOfDay(day);
    const DateInterval today{start, calendar.addingDays(start, 1)};
    bool matched = false;
    for (auto session = store.sessions.rbegin(); session != store.sessions.rend(); ++session) {
        if (!sits(*this, *session, today)) continue;
        matched = true;
        const auto counted = countedAttempts(store, session->id);
        if (counted.empty()) continue;
        const bool marking
            = std::any_of(counted.begin(), counted.end(), [](const Attempt* a) { return a->responseText && !a->earnedPoints; });
        return marking ? ScheduledPaperProgress::pending : ScheduledPaperProgress::graded;
    }
    return matched ? ScheduledPaperProgress::blank : ScheduledPaperProgress::notStarted;
}

namespace StudySchedule {

namespace {

using Courses = std::span<const std::string_view>;

// The student's goal for the course with the latest creation time; the first listed among equals.
const StudyGoal* goalInForce(const StudentProfile& student, std::string_view course, const std::vector<StudyGoal>& goals)
{
    const StudyGoal* found = nullptr;
    for (const auto& goal : goals)
        if (goal.studentID == student.id && goal.courseCode == course && (!found || found->createdAt < goal.createdAt))
            found = &goal;
    return found;
}

// Weeks from the anchor Monday 2026-01-05, when every course sits its first component.
std::int64_t weekNumber(const Calendar& calendar, Date date)
{
    const Date anchor = calendar.date(2026, 1, 5);
    return calendar.daysBetween(anchor, calendar.week(date).start) / 7;
}

std::vector<ScheduledPaperTask> fullTasks(Date on, Courses courses, const StudentProfile& student,
                                          const std::vector<StudyGoal>& goals)
{
    const auto calendar = student.calendar();
    const auto week = weekNumber(calendar, on);
    const Date day = calendar.startOfDay(on);
    std::vector<ScheduledPaperTask> tasks;
    for (const auto course : courses) {
        const auto* goal = goalInForce(student, course, goals);
        if (!goal) continue;
        const auto papers = ExamBlueprints::papers(course, goal->tier.value_or(CourseTier::core));
        if (papers.empty()) continue;
        const auto n = static_cast<std::int64_t>(papers.size());
        tasks.push_back({day, ScheduledPaperKind::full, papers[static_cast<std::size_t>(((week % n) + n) % n)], *goal});
    }
    return tasks;
}

Courses weekendCourses(int weekday)
{
    if (weekday == 7) return saturdayCourses;
    if (weekday == 1) return sundayCourses;
    return {};
}

} // namespace

std::vector<ScheduledPaperTask> tasks(Date on, const StudentProfile& student, const std::vector<StudyGoal>& goals)
{
    const auto calendar = student.calendar();
    const Date day = calendar.startOfDay(on);
    const auto fullCourses = weekendCourses(calendar.weekday(day));
    std::vector<ScheduledPaperTask> result;
    for (const auto course : dailyOrder) {
        const auto* goal = goalInForce(student, course, goals);
        if (!goal) continue;
        const bool replaced = std::find(fullCourses.begin(), fullCourses.end(), course) != fullCourses.end();
        if (student.weekendReplacesDaily() && replaced) continue;
        try {
            auto blueprint = DailyPaperBlueprints::make(course, goal->tier.value_or(CourseTier::core),
                                                        student.dailyMinutes(course), goal->chapterIDs);
            result.push_back({day, ScheduledPaperKind::daily, std::move(blueprint), *goal});
        } catch (const StudyError&) {
            // A paper that cannot be laid out (an unoffered length) leaves the course out of the day.
        }
    }
    if (!fullCourses.empty()) {
        auto full = fullTasks(day, fullCourses, student, goals);
        result.insert(result.end(), std::make_move_iterator(full.begin()), std::make_move_iterator(full.end()));
    }
    return result;
}

std::vector<ScheduledPaperTask> weekend(Date of, const StudentProfile& student, const std::vector<StudyGoal>& goals)
{
    const auto calendar = student.calendar();
    const Date monday = calendar.week(of).start;
    auto result = fullTasks(calendar.addingDays(monday, 5), saturdayCourses, student, goals);
    auto sunday = fullTasks(calendar.addingDays(monday, 6), sundayCourses, student, goals);
    result.insert(result.end(), std::make_move_iterator(sunday.begin()), std::make_move_iterator(sunday.end()));
    return result;
}

} // namespace StudySchedule

} // namespace learnkit
