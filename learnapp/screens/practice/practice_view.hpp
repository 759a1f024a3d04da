#pragma once

#include "learnapp/screens/practice/practice_parts.hpp"
#include "learnkit/records/question.hpp"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace learnapp {

class InterruptionCard;
class PracticeStatusBar;
class QuestionCard;
class ScorePanel;

// The window's content for the whole of a locked practice session: status bar, the question (or
// the interruption card) and the running score. It keeps no state; it follows the components.
class PracticeView final : public QWidget {
public:
    explicit PracticeView(const PracticeParts& parts, QWidget* parent = nullptr);

private:
    void refresh();

    PracticeParts parts_;
    PracticeStatusBar* statusBar_;
    QVBoxLayout* column_;
    InterruptionCard* interruption_;
    QuestionCard* card_ = nullptr;
    ScorePanel* score_;
};

} // namespace learnapp
