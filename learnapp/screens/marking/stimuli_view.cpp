#include "learnapp/screens/marking/stimuli_view.hpp"

#include "learnapp/screens/marking/stimulus_card.hpp"

#include <QVBoxLayout>

namespace learnapp {

StimuliView::StimuliView(const std::vector<learnkit::Stimulus>& stimuli, QWidget* parent) : QWidget(parent)
{
    setObjectName("stimuli");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const auto& stimulus : stimuli) column->addWidget(new StimulusCard(stimulus));
    // Given more height than they need, the cards keep theirs.
    column->addStretch(1);
}

} // namespace learnapp
