#pragma once

#include "learnkit/records/rubric.hpp"

#include <vector>

class QWidget;

namespace learnapp {

class AppModel;

// Where the shared marking widgets plug into the mock screen: the material of a paper or a question,
// and the editable drawing block bound to the controller's drawing.
QWidget* mockStimuli(const std::vector<learnkit::Stimulus>& stimuli);
QWidget* mockDrawingAnswer(AppModel& model);

} // namespace learnapp
