#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/exam_blueprint.hpp"

#include <string_view>
#include <vector>

namespace learnkit {

// The official paper components of the six courses.
namespace ExamBlueprints {

// The course's full components in paper order, objective marks filled in. The tier matters only for
// tiered courses; an unknown course gives an empty list.
std::vector<PaperBlueprint> papers(std::string_view course, CourseTier tier);

} // namespace ExamBlueprints

} // namespace learnkit
