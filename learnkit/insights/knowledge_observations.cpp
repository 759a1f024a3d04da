#include "learnkit/insights/knowledge_observations.hpp"

#include "learnkit/insights/stored_words.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace learnkit::LearningInsights {

namespace {

struct Marks {
    double earned = 0;
    double possible = 0;
};

// The criterion marks that count: the recorded ones, else the AI grade's unless an administrator
// has since replaced that total with one of their own.
std::vector<CriterionAward> awardsOf(const Attempt& attempt)
{
    if (attempt.criterionMarks) return *attempt.criterionMarks;
    const auto& grade = attempt.aiGrade;
    if (attempt.gradingStatus == GradingStatus::humanReviewed && (!grade || grade->earned() != attempt.earned())) return {};
    return grade ? grade->awards : std::vector<CriterionAward>{};
}

const CriterionAward* awardFor(const std::vector<CriterionAward>& awards, const MarkCriterion& criterion)
{
    const auto it
        = std::find_if(awards.begin(), awards.end(), [&](const CriterionAward& a) { return a.criterionID == criterion.id; });
    return it == awards.end() ? nullptr : &*it;
}

class Mapper {
public:
    Mapper(const std::vector<KnowledgePoint>& targets, std::string_view courseCode)
        : english_(courseCode == words::firstLanguageEnglish)
    {
        for (const auto& target : targets) {
            keys_.insert(target.coverageKey());
            ids_.insert(target.id);
        }
    }

    std::map<std::string, Marks> table(const Attempt& attempt, const GeneratedSpecification& generated) const
    {
        std::map<std::string, Marks> result;
        const auto awards = awardsOf(attempt);
        for (const auto& criterion : generated.rubric) {
            const auto* award = awardFor(awards, criterion);
            if (!award) continue;
            for (auto key : criterionKeys(criterion, generated)) {
                key = focused(std::move(key), generated);
                if (!keys_.contains(key)) continue;
                result[key].earned += award->marks;
                result[key].possible += criterion.marks;
            }
        }
        if (result.empty() && !english_) {
            if (const auto key = generated.pointKey(); key && keys_.contains(*key))
                result[*key] = {attempt.earned(), attempt.points};
        }
        return result;
    }

private:
    std::vector<std::string> criterionKeys(const MarkCriterion& criterion, const GeneratedSpecification& generated) const
    {
        if (criterion.knowledgeIDs && !criterion.knowledgeIDs->empty()) return *criterion.knowledgeIDs;
        if (english_) {
            auto key = words::objectiveKey(criterion.objective);
            if (ids_.contains(key)) return {std::move(key)};
        }
        return generated.knowledgeIDs;
    }

    // The question's own requirement stands in for its first knowledge id.
    static std::string focused(std::string key, const GeneratedSpecification& generated)
    {
        const auto& ids = generated.knowledgeIDs;
        if (!ids.empty() && key == ids.front() && generated.requirementID) return *generated.requirementID;
        return key;
    }

    bool english_;
    std::set<std::string> keys_; // target coverage keys
    std::set<std::string> ids_;  // target point ids
};

} // namespace

Observations observe(const std::vector<const Attempt*>& graded, const std::vector<KnowledgePoint>& targets,
                     std::string_view courseCode)
{
    const Mapper mapper(targets, courseCode);
    Observations result;
    for (const auto* attempt : graded) {
        const auto& snapshot = attempt->questionSnapshot;
        if (!snapshot || !snapshot->generated) continue;
        for (const auto& [key, marks] : mapper.table(*attempt, *snapshot->generated)) {
            if (!(marks.possible > 0)) continue;
            result.byKey[key].push_back({attempt, marks.earned, marks.possible});
            result.mapped.insert(attempt->id);
        }
    }
    return result;
}

} // namespace learnkit::LearningInsights
