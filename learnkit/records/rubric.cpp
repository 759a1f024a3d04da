#include "learnkit/records/rubric.hpp"

#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/records/whole_marks.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace learnkit {

bool MarkCriterion::validKnowledge(std::string_view course, CourseTier tier) const
{
    if (!knowledgeIDs) return true;
    const auto& ids = *knowledgeIDs;
    if (course == "0500") return ids.size() == 1 && ids.front() == "0500-" + objective;

    std::set<std::string> allowed;
    std::vector<KnowledgePoint> eligiblePoints;
    for (const auto& p : KnowledgeCatalog::points())
        if (p.courseCode == course && p.admits(tier)) {
            eligiblePoints.push_back(p);
            allowed.insert(p.id);
        }
    for (const auto& target : KnowledgeCatalog::targets(eligiblePoints, tier)) allowed.insert(target.coverageKey());

    if (ids.empty()) return false;
    std::set<std::string> seen;
    for (const auto& id : ids)
        if (!seen.insert(id).second || !allowed.contains(id)) return false;
    return true;
}

bool Stimulus::valid() const
{
    if (id.empty() || title.empty()) return false;
    if (!text::hasAtMostGraphemes(text, 30000)) return false;
    if (table.size() > 100) return false;
    for (const auto& row : table) {
        if (row.empty() || row.size() > 20 || row.size() != table.front().size()) return false;
        for (const auto& cell : row)
            if (!text::hasAtMostGraphemes(cell, 1000)) return false;
    }
    if (plot.size() > 200) return false;
    for (const auto& point : plot)
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    return !text.empty() || !table.empty() || !plot.empty();
}

bool validRubric(const std::vector<MarkCriterion>& rubric, double points)
{
    if (rubric.empty()) return false;
    std::set<std::string> ids;
    double sum = 0;
    for (const auto& c : rubric) {
        if (!ids.insert(c.id).second) return false;
        if (c.id.empty() || c.objective.empty() || c.requirement.empty() || c.expected.empty()) return false;
        if (!isWholeNumber(c.marks) || c.marks <= 0) return false;
        sum += c.marks;
    }
    return sum == points;
}

bool validStimuli(const std::vector<Stimulus>& stimuli)
{
    std::set<std::string> ids;
    return std::all_of(stimuli.begin(), stimuli.end(), [&](const Stimulus& s) { return s.valid() && ids.insert(s.id).second; });
}

} // namespace learnkit
