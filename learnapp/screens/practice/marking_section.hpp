#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnkit/records/question.hpp"

class QLabel;
class QPushButton;

namespace learnapp {

class AIGradeView;
class AppModel;

// Under a submitted answer: how it was marked, the AI grade, a retry after a failed AI marking, the
// explanation and, for written questions, the mark criteria.
class MarkingSection final : public Card {
public:
    MarkingSection(AppModel& model, const learnkit::Question& question, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& model_;
    learnkit::Question question_;
    QLabel* status_;
    AIGradeView* aiGrade_;
    QPushButton* retry_;
};

} // namespace learnapp
