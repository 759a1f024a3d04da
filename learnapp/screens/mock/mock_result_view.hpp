#pragma once

#include "learnapp/screens/practice/practice_parts.hpp"
#include "learnkit/records/attempt.hpp"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace learnapp {

// What a handed-in mock shows until its session is closed: the score (or that marking still runs),
// the AI status, a retry for failed automatic marking, the voided slots, one card per answer and
// the way back to the study plan. Each arriving grade redraws it.
class MockResultView final : public QWidget {
public:
    explicit MockResultView(const PracticeParts& parts, QWidget* parent = nullptr);

    void refresh();

private:
    void showCards(const std::vector<const learnkit::Attempt*>& attempts);

    PracticeParts parts_;
    QLabel* title_;
    QLabel* score_;
    QLabel* aiStatus_;
    QPushButton* retry_;
    QLabel* voided_;
    QVBoxLayout* cards_;
    QLabel* note_;
    std::vector<learnkit::Attempt> shown_;
};

} // namespace learnapp
