#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnkit/records/question.hpp"

class QLabel;
class QPushButton;

namespace learnapp {

class AIGradeView;
class AIController;
class PracticeSessionController;
class RecordsController;

// Under a submitted answer: how it was marked, the AI grade, a retry after a failed AI marking, the
// explanation and, for written questions, the mark criteria.
class MarkingSection final : public Card {
public:
    MarkingSection(const PracticeSessionController& practice, const RecordsController& records, AIController& ai,
                   const learnkit::Question& question, QWidget* parent = nullptr);

    void refresh();

private:
    const PracticeSessionController& practice_;
    const RecordsController& records_;
    AIController& ai_;
    learnkit::Question question_;
    QLabel* status_;
    AIGradeView* aiGrade_;
    QPushButton* retry_;
};

} // namespace learnapp
