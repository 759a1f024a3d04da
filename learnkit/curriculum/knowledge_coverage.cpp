#include "learnkit/curriculum/knowledge_coverage.hpp"

#include <set>

namespace learnkit::KnowledgeCatalog {

std::vector<const GeneratedSpecification*> practised(const std::vector<const Attempt*>& attempts)
{
    std::vector<const Attempt*> answered;
    for (const auto* attempt : attempts)
        if (!attempt->isVoided() && !attempt->isUnanswered()) answered.push_back(attempt);

    std::vector<const GeneratedSpecification*> records;
    for (const auto* attempt : earliestPerQuestion(std::move(answered))) {
        if (!attempt->isGraded()) continue;
        if (attempt->questionSnapshot && attempt->questionSnapshot->generated)
            records.push_back(&*attempt->questionSnapshot->generated);
    }
    return records;
}

std::map<std::string, std::int64_t> requirementCounts(const std::vector<const GeneratedSpecification*>& counted)
{
    std::map<std::string, std::int64_t> counts;
    for (const auto* generated : counted) {
        if (generated->requirementID) {
            ++counts[*generated->requirementID];
        } else {
            for (const auto& id : generated->knowledgeIDs) ++counts[id];
        }
    }
    return counts;
}

std::map<std::string, std::int64_t> requirementCoverage(const std::vector<const Attempt*>& attempts)
{
    return requirementCounts(practised(attempts));
}

std::map<std::string, std::int64_t> pointCounts(const std::vector<const GeneratedSpecification*>& counted,
                                                const std::vector<KnowledgePoint>& points)
{
    std::set<std::string> known;
    for (const auto& point : points) known.insert(point.id);
    std::map<std::string, std::int64_t> counts;
    for (const auto* generated : counted) {
        const std::set<std::string> ids(generated->knowledgeIDs.begin(), generated->knowledgeIDs.end());
        for (const auto& id : ids)
            if (known.contains(id)) ++counts[id];
    }
    return counts;
}

std::map<std::string, std::int64_t> coverage(const std::vector<const Attempt*>& attempts,
                                             const std::vector<KnowledgePoint>& points)
{
    return pointCounts(practised(attempts), points);
}

} // namespace learnkit::KnowledgeCatalog
