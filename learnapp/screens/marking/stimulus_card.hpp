#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnkit/records/rubric.hpp"

namespace learnapp {

// One piece of shared material: its title, then whichever of passage, table and plot it holds.
class StimulusCard final : public Card {
public:
    explicit StimulusCard(const learnkit::Stimulus& stimulus, QWidget* parent = nullptr);

    const std::string& stimulusID() const { return id_; }

private:
    std::string id_;
};

} // namespace learnapp
