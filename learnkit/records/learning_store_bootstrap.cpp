#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/learning_store.hpp"

#include <algorithm>

namespace learnkit {

namespace {

// One target per catalogue course: the stored one, else 20, kept within 20 to 60.
CourseIntegers completedTargets(const std::optional<CourseIntegers>& stored)
{
    CourseIntegers targets;
    for (const auto& course : CambridgeCurriculum::courses()) {
        auto value = StudentProfile::dailyCourseTargetRange.lower;
        if (stored && !stored->empty()) {
            const auto it = stored->find(course.id);
            if (it != stored->end()) value = it->second;
        }
        targets.emplace(course.id, StudentProfile::dailyCourseTargetRange.clamped(value));
    }
    return targets;
}

bool repairProfile(StudentProfile& student)
{
    bool changed = false;
    auto targets = completedTargets(student.dailyCourseTargets);
    if (student.dailyCourseTargets != targets) {
        student.dailyCourseTargets = std::move(targets);
        changed = true;
    }
    if (student.dailyPaperMinutes) {
        for (auto& [course, minutes] : *student.dailyPaperMinutes) {
            if (StudentProfile::isLegacyDailyPaperLength(minutes)) {
                minutes = StudentProfile::defaultDailyMinutes;
                changed = true;
            }
        }
    }
    return changed;
}

StudentProfile defaultStudent(const std::vector<SessionRecord>& sessions, Date now, const std::string& timeZoneID)
{
    StudentProfile student;
    student.id = Uuid::random();
    student.name = "默认学生";
    student.timeZoneID = timeZoneID;
    student.dailyTarget = StudentProfile::defaultDailyTarget;
    student.dailyCourseTargets = StudentProfile::defaultDailyCourseTargets();
    student.weeklyDays = StudentProfile::defaultWeeklyDays;
    const auto earliest = std::min_element(sessions.begin(), sessions.end(),
                                           [](const auto& a, const auto& b) { return a.startedAt < b.startedAt; });
    student.createdAt = earliest == sessions.end() ? now : earliest->startedAt;
    return student;
}

// A goal over the whole course, in force for the student's whole history.
StudyGoal defaultGoal(const StudentProfile& student, const CambridgeCourse& course)
{
    StudyGoal goal;
    goal.id = Uuid::random();
    goal.studentID = student.id;
    goal.courseCode = course.id;
    if (course.tiered) goal.tier = course.id == "0580" ? CourseTier::extended : CourseTier::core;
    for (const auto& chapter : course.chapters()) goal.chapterIDs.insert(chapter.id);
    goal.createdAt = student.createdAt;
    return goal;
}

} // namespace

bool LearningStore::bootstrapInsights(std::optional<Date> now, std::optional<std::string> timeZoneID)
{
    bool changed = false;
    for (auto& student : students) changed = repairProfile(student) || changed;

    if (students.empty()) {
        students.push_back(
            defaultStudent(sessions, now ? *now : Date::now(), timeZoneID ? *timeZoneID : Calendar::currentTimeZoneID()));
        changed = true;
    }
    const auto& first = students.front();
    const bool activeExists = activeStudentID && std::any_of(students.begin(), students.end(), [&](const auto& s) {
                                  return s.id == *activeStudentID;
                              });
    if (!activeExists) {
        activeStudentID = first.id;
        changed = true;
    }
    for (auto& session : sessions) {
        if (!session.studentID) {
            session.studentID = first.id;
            changed = true;
        }
    }
    for (const auto& student : students) {
        for (const auto& course : CambridgeCurriculum::courses()) {
            const bool hasGoal = std::any_of(studyGoals.begin(), studyGoals.end(), [&](const StudyGoal& g) {
                return g.studentID == student.id && g.courseCode == course.id;
            });
            if (!hasGoal) {
                studyGoals.push_back(defaultGoal(student, course));
                changed = true;
            }
        }
    }
    if (changed) changes.everything(); // repairs reach into several lists: the whole store is written again
    return changed;
}

} // namespace learnkit
