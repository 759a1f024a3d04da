#pragma once

#include "learnkit/insights/course_mastery.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/daily_course_progress.hpp"
#include "learnkit/records/grade_scale.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/support/date.hpp"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

struct LearningStore;

// Read-only answers about one student's records. Pure: the caller gives the time.
namespace StudentRecords {

// The latest goal ever set compares goals against this date.
inline constexpr Date distantFuture{1.0e300};
// What "no grading yet" reads as.
inline constexpr Date distantPast{-63114076800.0};

// The active profile, else the first, else a fresh default one created at `now` in the machine's zone.
StudentProfile current(const LearningStore& store, Date now);
// A session without a student belongs to the first stored profile (to nobody without profiles).
std::vector<const SessionRecord*> sessions(const LearningStore& store, const Uuid& studentID);
Date latestGradingDate(const std::vector<const Attempt*>& attempts);
// The last stored report of the student, whatever period it covers.
std::optional<StudyReport> latestReport(const LearningStore& store, const Uuid& studentID);
// True when any student's session is still open.
bool anySessionOpen(const LearningStore& store);
// A stored profile whose trimmed name equals `name` ignoring case, other than `except`.
bool nameTaken(const LearningStore& store, std::string_view trimmedName, const std::optional<Uuid>& except);

// One insight per catalogue course with a goal in force at `now`, catalogue order.
std::vector<CourseInsight> courseInsights(const LearningStore& store, const StudentProfile& student, Date now);
// The same, or nothing once `stop` is asked for (between two courses).
std::optional<std::vector<CourseInsight>> courseInsights(const LearningStore& store, const StudentProfile& student, Date now,
                                                         std::stop_token stop);
// The course as known at `asOf`, under the goal in force then.
std::optional<CourseInsight> insight(const LearningStore& store, const StudentProfile& student, std::string_view courseCode,
                                     Date asOf);
// The same from the student's attempts already grouped, for several courses or moments in a row.
std::optional<CourseInsight> insight(const LearningStore& store, const StudentProfile& student, std::string_view courseCode,
                                     Date asOf, const LearningInsights::StudentAttempts& studentAttempts);
// Today's per-course progress in the student's calendar.
std::vector<DailyCourseProgress> todayProgress(const LearningStore& store, const StudentProfile& student, Date now);
// The same from the student's answers, as attempts() selects them.
std::vector<DailyCourseProgress> todayProgress(const LearningStore& store, const StudentProfile& student, Date now,
                                               const std::vector<const Attempt*>& studentAttempts);

} // namespace StudentRecords

// "尚未测评", "%.1f / 100", or with letters the letter, " · " and the same figure.
std::string scoreText(std::optional<double> score, GradeStyle style, const GradeScale& scale);
// A course's score: provisional ("· 暂定") while the evidence is not sufficient.
std::string courseScoreText(const CourseInsight& insight, GradeStyle style, const GradeScale& scale);
// How many target points the goal has (a goal without tier counts as core).
std::size_t targetCount(const StudyGoal& goal);

} // namespace learnkit
