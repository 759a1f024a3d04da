#pragma once

#include "learnapp/screens/practice/answer_input.hpp"

class QLabel;
class QPlainTextEdit;

namespace learnapp {

class PracticeSessionController;
class DrawingAnswerView;

// The written answer of a slot: the editor bound to the controller's text, its word count and,
// where the question allows one, the drawing block.
class MockWrittenAnswer final : public AnswerInput {
public:
    MockWrittenAnswer(PracticeSessionController& practice, const learnkit::Question& question, QWidget* parent = nullptr);

    void refresh() override;

private:
    PracticeSessionController& practice_;
    QPlainTextEdit* editor_;
    QLabel* words_;
    DrawingAnswerView* drawing_ = nullptr;
};

} // namespace learnapp
