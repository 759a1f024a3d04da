/*
 * Reads the embedded syllabus points once and helps choose what to practise. eligible() filters
 * the points by course, tier and chapter, targets() expands a list of points into one copy per
 * requirement, and next() picks the entry with the lowest count. Counts are looked up by coverage
 * key, so each requirement of a point is counted separately.
 */
#include "learnkit/records/knowledge_catalog.hpp"

#include "learnkit/resources/embedded_catalog.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <limits>

namespace learnkit {

std::string RequirementSelector::key() const
{
    return std::string(rawValue(scope)) + ":" + kind + ":" + numbers::integer(number);
}

std::string KnowledgePoint::chapterID() const { return CambridgeCurriculum::chapterID(courseCode, unitID); }

std::string KnowledgePoint::coverageKey() const { return targetRequirement ? id + ":" + targetRequirement->key() : id; }

KnowledgePoint KnowledgePoint::focused(const RequirementSelector& requirement) const
{
    auto copy = *this;
    copy.targetRequirement = requirement;
    return copy;
}

bool KnowledgePoint::admits(CourseTier tier) const
{
    return tiers.empty() || std::find(tiers.begin(), tiers.end(), tier) != tiers.end();
}

namespace KnowledgeCatalog {

std::vector<KnowledgePoint> load(std::string_view text)
{
    try {
        return json::decode<std::vector<KnowledgePoint>>(text);
    } catch (const json::Error&) {
        return {}; // one bad element empties the catalogue
    }
}

const std::vector<KnowledgePoint>& points()
{
    // Loaded on the first call, once even if several threads arrive together, and never changed
    // afterwards. The pointers point() returns therefore stay valid while the program runs.
    static const std::vector<KnowledgePoint> catalogue = load(resources::curriculumCatalogText());
    return catalogue;
}

const KnowledgePoint* point(std::string_view id)
{
    for (const auto& p : points())
        if (p.id == id) return &p;
    return nullptr;
}

std::vector<KnowledgePoint> eligible(std::string_view course, CourseTier tier, const std::set<std::string>& chapters)
{
    std::vector<KnowledgePoint> result;
    for (const auto& p : points())
        if (p.courseCode == course && p.admits(tier) && chapters.contains(p.chapterID())) result.push_back(p);
    return result;
}

std::vector<KnowledgePoint> targets(const std::vector<KnowledgePoint>& from, CourseTier tier)
{
    std::vector<KnowledgePoint> result;
    for (const auto& p : from) {
        bool any = false;
        if (p.requirements) {
            for (const auto& requirement : *p.requirements) {
                // The core tier keeps only core requirements; another tier keeps them all.
                if (tier == CourseTier::core && requirement.scope != CourseTier::core) continue;
                result.push_back(p.focused(requirement));
                any = true;
            }
        }
        // A point without requirements, or with none left for this tier, stays in the list
        // unfocused. A point with two core requirements and one other gives two entries for the
        // core tier and three otherwise.
        if (!any) result.push_back(p);
    }
    return result;
}

KnowledgePoint next(const std::vector<KnowledgePoint>& in, const std::map<std::string, std::int64_t>& counts,
                    const std::set<std::string>& excluding, RandomSource& random)
{
    std::vector<const KnowledgePoint*> least;
    auto smallest = std::numeric_limits<std::int64_t>::max();
    for (const auto& p : in) {
        // Exclusion goes by point id, not coverage key, so it removes every focused copy of the
        // point at once.
        if (excluding.contains(p.id)) continue;
        const auto found = counts.find(p.coverageKey());
        // A key with no entry counts as 0, so untouched targets come before practised ones.
        const auto count = found == counts.end() ? 0 : found->second;
        // A lower count restarts the list of ties: counts 2, 1, 1 leave the second and third
        // candidates.
        if (count < smallest) {
            smallest = count;
            least.clear();
        }
        if (count == smallest) least.push_back(&p);
    }
    // Must come before the draw, since an empty list has no index to choose.
    if (least.empty()) throw StudyError::service("所选范围没有对应层级的考点。");
    return *least[uniformIndex(random, least.size())];
}

} // namespace KnowledgeCatalog

} // namespace learnkit
