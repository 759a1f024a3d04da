#include "learnkit/records/study_goal.hpp"

#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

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

const std::vector<KnowledgePoint>& StudyGoal::targets() const
{
    // Asked for by every figure a course shows, from several threads; the catalogue never changes, so
    // each course, tier and set of chapters is worked out once.
    using Shape = std::tuple<std::string, CourseTier, std::set<std::string>>;
    static std::mutex mutex;
    static std::map<Shape, const std::vector<KnowledgePoint>> known; // nodes stay where they are
    const auto level = tier.value_or(CourseTier::core);
    Shape shape{courseCode, level, chapterIDs};
    std::lock_guard lock(mutex);
    if (const auto found = known.find(shape); found != known.end()) return found->second;
    auto targets = KnowledgeCatalog::targets(KnowledgeCatalog::eligible(courseCode, level, chapterIDs), level);
    return known.emplace(std::move(shape), std::move(targets)).first->second;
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
