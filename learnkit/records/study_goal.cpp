#include "learnkit/records/study_goal.hpp"

#include "learnkit/support/study_error.hpp"

#include <algorithm>

namespace learnkit {

namespace {

bool chaptersOf(const CambridgeCourse& course, const std::set<std::string>& chapterIDs)
{
    const auto chapters = course.chapters();
    return !chapterIDs.empty() && std::all_of(chapterIDs.begin(), chapterIDs.end(), [&](const std::string& id) {
        return std::any_of(chapters.begin(), chapters.end(), [&](const Chapter& c) { return c.id == id; });
    });
}

} // namespace

std::vector<KnowledgePoint> StudyGoal::targets() const
{
    const auto level = tier.value_or(CourseTier::core);
    return KnowledgeCatalog::targets(KnowledgeCatalog::eligible(courseCode, level, chapterIDs), level);
}

const StudyGoal& StudyGoal::validated() const
{
    const auto* course = CambridgeCurriculum::courseWithID(courseCode);
    const bool valid = course && examYear == CambridgeCurriculum::examYear && tier.has_value() == course->tiered
                       && chaptersOf(*course, chapterIDs);
    if (!valid) throw StudyError::service("考试目标须为当前 2027 科目、正确层级及有效章节。");
    return *this;
}

} // namespace learnkit
