#include "learnkit/records/exam_blueprint.hpp"

#include <algorithm>

namespace learnkit {

namespace {

// Reading and writing criteria are numbered ("R1", "W2"); a slot counts them as one objective each.
std::string objectiveKey(const std::string& objective)
{
    if (objective.starts_with('R')) return "R";
    if (objective.starts_with('W')) return "W";
    return objective;
}

} // namespace

bool ExamSlot::matchesRubric(const std::vector<MarkCriterion>& rubric) const
{
    std::map<std::string, double> totals;
    for (const auto& criterion : rubric) {
        const auto key = objectiveKey(criterion.objective);
        if (!objectiveMarks.contains(key)) return false;
        totals[key] += criterion.marks;
    }
    return totals == objectiveMarks;
}

std::vector<ExamSlot> PaperBlueprint::requiredSlots() const { return answerSlots({}); }

bool PaperBlueprint::validChoices(const std::set<std::string>& selected) const
{
    for (const auto& id : selected) {
        const auto optional = std::ranges::any_of(slots, [&](const ExamSlot& s) { return s.id == id && s.choiceGroup; });
        if (!optional) return false;
    }
    // A pair, not a structured binding: clang before 16 cannot capture a binding in the lambda.
    for (const auto& choice : choicesRequired) {
        const auto chosen = std::ranges::count_if(
            slots, [&](const ExamSlot& s) { return s.choiceGroup == choice.first && selected.contains(s.id); });
        if (chosen != choice.second) return false;
    }
    return true;
}

std::vector<ExamSlot> PaperBlueprint::answerSlots(const std::set<std::string>& selected) const
{
    std::vector<ExamSlot> result;
    for (const auto& slot : slots)
        if (!slot.choiceGroup || selected.contains(slot.id)) result.push_back(slot);
    return result;
}

} // namespace learnkit
