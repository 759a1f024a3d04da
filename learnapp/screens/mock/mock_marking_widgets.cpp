#include "learnapp/screens/mock/mock_marking_widgets.hpp"

#include "learnapp/screens/common/placeholder.hpp"

#include <QWidget>

namespace learnapp {

// Stand-ins until the stimulus view and the drawing block are built.
QWidget* mockStimuli(const std::vector<learnkit::Stimulus>&)
{
    return placeholderScreen("mock.stimuli", QStringLiteral("材料"));
}

QWidget* mockDrawingAnswer(AppModel&)
{
    auto* drawing = placeholderScreen("mock.drawing", QStringLiteral("作图区"));
    drawing->setMinimumHeight(160);
    return drawing;
}

} // namespace learnapp
