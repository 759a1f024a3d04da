#include "learnkit/records/student_profile.hpp"

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <numeric>

namespace learnkit {

namespace {

bool isCourseID(std::string_view id) { return CambridgeCurriculum::courseWithID(id) != nullptr; }

bool completeTargets(const CourseIntegers& targets)
{
    const auto& courses = CambridgeCurriculum::courses();
    if (targets.size() != courses.size()) return false;
    for (const auto& course : courses) {
        const auto it = targets.find(course.id);
        if (it == targets.end() || !StudentProfile::dailyCourseTargetRange.contains(it->second)) return false;
    }
    return true;
}

bool acceptedPaperLengths(const std::optional<CourseIntegers>& minutes)
{
    if (!minutes) return true;
    const auto& lengths = StudentProfile::dailyPaperLengths;
    return std::all_of(minutes->begin(), minutes->end(), [&](const auto& entry) {
        return isCourseID(entry.first) && std::find(lengths.begin(), lengths.end(), entry.second) != lengths.end();
    });
}

} // namespace

const CourseIntegers& StudentProfile::defaultDailyCourseTargets()
{
    static const CourseIntegers targets = [] {
        CourseIntegers result;
        for (const auto& course : CambridgeCurriculum::courses()) result.emplace(course.id, dailyCourseTargetRange.lower);
        return result;
    }();
    return targets;
}

bool StudentProfile::isLegacyDailyPaperLength(std::int64_t minutes)
{
    return std::find(legacyDailyPaperLengths.begin(), legacyDailyPaperLengths.end(), minutes) != legacyDailyPaperLengths.end();
}

const CourseIntegers& StudentProfile::courseTargets() const
{
    return dailyCourseTargets ? *dailyCourseTargets : defaultDailyCourseTargets();
}

std::int64_t StudentProfile::totalDailyCourseTarget() const
{
    const auto& targets = courseTargets();
    return std::accumulate(targets.begin(), targets.end(), std::int64_t{0},
                           [](std::int64_t sum, const auto& entry) { return sum + entry.second; });
}

std::int64_t StudentProfile::dailyMinutes(std::string_view courseID) const
{
    std::int64_t minutes = defaultDailyMinutes;
    if (dailyPaperMinutes && !dailyPaperMinutes->empty()) {
        const auto it = dailyPaperMinutes->find(std::string(courseID));
        if (it != dailyPaperMinutes->end()) minutes = it->second;
    }
    return isLegacyDailyPaperLength(minutes) ? defaultDailyMinutes : minutes;
}

const StudentProfile& StudentProfile::validated() const
{
    if (!completeTargets(courseTargets())) throw StudyError::service("每日小目标须包含全部六科，每科必须为 20–60 道独立作答。");
    const bool valid = !text::isBlank(name) && text::hasAtMostGraphemes(name, nameLimit) && Calendar::knowsTimeZone(timeZoneID)
                       && weeklyDaysRange.contains(weeklyDays) && acceptedPaperLengths(dailyPaperMinutes);
    if (!valid) throw StudyError::service("学生姓名、时区或学习目标不合法。");
    return *this;
}

} // namespace learnkit
