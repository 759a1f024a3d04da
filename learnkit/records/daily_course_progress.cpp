#include "learnkit/records/daily_course_progress.hpp"

#include "learnkit/records/course_catalog.hpp"

namespace learnkit {

std::string DailyCourseProgress::title() const
{
    const auto* course = CambridgeCurriculum::courseWithID(courseCode);
    return course ? course->title : courseCode;
}

} // namespace learnkit
