// The current student's practice of the current course and tier, for the components that use it.
#include "learnapp/controller/app_model.hpp"
#include "learnkit/insights/practice_records.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

std::optional<CourseTier> practiceTier(const CourseSelectionController& selection)
{
    const auto* current = selection.course();
    if (current && current->tiered) return selection.courseTier();
    return std::nullopt;
}

} // namespace

std::vector<const Attempt*> AppModel::practiceAttempts() const
{
    return PracticeRecords::attempts(studentAttempts(), selection_->courseCode(), practiceTier(*selection_));
}

std::vector<PointEvidence> AppModel::practiceEvidence() const
{
    return PracticeRecords::evidence(store(), student(), selection_->courseCode(), practiceTier(*selection_),
                                     selection_->selected(), now());
}

} // namespace learnapp
