#pragma once

#include "learnapp/screens/practice/practice_parts.hpp"
#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/question.hpp"

#include <QWidget>

class QPushButton;

namespace learnapp {

class AnswerInput;

// The slot on screen during a mock: its title and optional-question button, its material, the
// prompt, the answer, the save and hand-in buttons. Built for one slot and its question; the
// question column replaces it when the controller moves to another slot. Marks, correctness and
// explanations are never shown here.
class MockQuestionBlock final : public QWidget {
public:
    MockQuestionBlock(const PracticeParts& parts, learnkit::ExamSlot slot, learnkit::Question question,
                      QWidget* parent = nullptr);

    const learnkit::ExamSlot& slot() const { return slot_; }
    const learnkit::Question& question() const { return question_; }
    void refresh();
    // The answer being written changed, nothing else.
    void followDraft();

private:
    PracticeParts parts_;
    learnkit::ExamSlot slot_;
    learnkit::Question question_;
    QPushButton* option_ = nullptr;
    AnswerInput* answer_;
};

} // namespace learnapp
