#pragma once

#include "learnapp/screens/practice/practice_parts.hpp"
#include "learnkit/records/question.hpp"

#include <QWidget>

class QLabel;
class QPushButton;

namespace learnapp {

class AnswerInput;
class MarkingSection;

// One question on the practice screen: where it sits, its material and prompt, the answer input,
// after submission its marking, and the submit or next button. Built for one question; the
// practice screen replaces it when the question changes.
class QuestionCard final : public QWidget {
public:
    QuestionCard(const PracticeParts& parts, learnkit::Question question, QWidget* parent = nullptr);

    const learnkit::Question& question() const { return question_; }
    void refresh();

    // The answer being written changed, nothing else.
    void followDraft();

private:
    void submitOrNext();
    void enableSubmit();
    // Scrolls the enclosing view down to the next-question button once the layout has grown.
    void revealNext();

    PracticeParts parts_;
    learnkit::Question question_;
    QLabel* chapter_;
    QLabel* position_;
    AnswerInput* input_;
    MarkingSection* marking_;
    QLabel* hint_;
    QPushButton* submit_;
    bool shownSubmitted_ = false;
};

} // namespace learnapp
