#pragma once

#include "learnkit/records/attempt.hpp"

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace learnapp {

// One answer in full, for marking: its question snapshot, the student's text and drawing, the AI
// grade, the reference explanation and criteria, the rubric cards when it is marked criterion by
// criterion (their fields edit `criterionInputs` and call `edited`), and the grading history.
QWidget* answerDetail(const learnkit::Attempt& answer, std::map<std::string, std::string>& criterionInputs,
                      std::function<void()> edited);

} // namespace learnapp
