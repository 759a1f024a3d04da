#pragma once

#include "learnkit/records/rubric.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace learnapp {

// The rubric of a generated question as cards, one per criterion in rubric order, each with a field
// for its mark. The fields edit `inputs` (by criterion id) and call `edited` after each change.
QWidget* criterionCards(const std::vector<learnkit::MarkCriterion>& rubric, std::map<std::string, std::string>& inputs,
                        const std::function<void()>& edited);

} // namespace learnapp
