#pragma once

#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/support/calendar.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

struct LearningStore;

enum class ScheduledPaperKind { daily, full };

std::string_view rawValue(ScheduledPaperKind kind);

enum class ScheduledPaperProgress { notStarted, blank, pending, graded };

std::string_view label(ScheduledPaperProgress progress);
inline bool isSubmitted(ScheduledPaperProgress progress)
{
    return progress == ScheduledPaperProgress::pending || progress == ScheduledPaperProgress::graded;
}

// One paper a student is scheduled to sit on one day.
struct ScheduledPaperTask {
    Date day; // start of the day in the student's calendar
    ScheduledPaperKind kind = ScheduledPaperKind::daily;
    PaperBlueprint blueprint;
    StudyGoal goal;

    // "<whole seconds since 1970 of the day>-<course>-<kind>", such as "1767830400-0580-daily".
    std::string id() const;
    // The catalogue title of the blueprint's course, or the course code.
    std::string title() const;
    // Whether the paper was sat on the task's day, and whether it is marked.
    ScheduledPaperProgress progress(const LearningStore& store, const Calendar& calendar) const;

    bool operator==(const ScheduledPaperTask&) const = default;
};

// Which papers a student sits on a day: a daily mini paper per course with a goal, and on weekends one
// full component per course of that day, rotating weekly through the course's components.
namespace StudySchedule {

inline constexpr std::array<std::string_view, 6> dailyOrder{"0580", "0500", "0653", "0455", "0264", "0452"};
inline constexpr std::array<std::string_view, 3> saturdayCourses{"0580", "0500", "0653"};
inline constexpr std::array<std::string_view, 3> sundayCourses{"0455", "0264", "0452"};

std::vector<ScheduledPaperTask> tasks(Date on, const StudentProfile& student, const std::vector<StudyGoal>& goals);
// The full papers of the Saturday and the Sunday of the week containing the date.
std::vector<ScheduledPaperTask> weekend(Date of, const StudentProfile& student, const std::vector<StudyGoal>& goals);

} // namespace StudySchedule

} // namespace learnkit
