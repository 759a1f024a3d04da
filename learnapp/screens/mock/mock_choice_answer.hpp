#pragma once

#include "learnapp/screens/practice/answer_input.hpp"

#include <vector>

namespace learnapp {

class PracticeSessionController;
class MockRowButton;

// The options of a multiple-choice slot: one row each, the chosen one marked. Pressing a row only
// sets the controller's choice; the draft is saved by the mock's own actions.
class MockChoiceAnswer final : public AnswerInput {
public:
    MockChoiceAnswer(PracticeSessionController& practice, const learnkit::Question& question, QWidget* parent = nullptr);

    void refresh() override;

private:
    PracticeSessionController& practice_;
    std::vector<MockRowButton*> rows_;
};

} // namespace learnapp
