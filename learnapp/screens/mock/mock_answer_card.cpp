/*
 * Shows one attempt as a card; the wording of the answer and the marks comes from two static
 * functions that need no widget. A typed answer is told from a choice by whether responseText
 * holds a value, so an empty typed answer still counts as typed.
 */
#include "learnapp/screens/mock/mock_answer_card.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnapp/screens/marking/ai_grade_view.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace learnapp {

QString MockAnswerCard::answerText(const learnkit::Attempt& attempt)
{
    if (attempt.responseText) return QStringLiteral("作答：") + QString::fromStdString(*attempt.responseText);
    if (attempt.selectedIndex < 0) return QStringLiteral("选择：未作答");
    // The stored index counts from 0, so index 2 is shown as 3; negative values were handled above
    // as unanswered.
    return QStringLiteral("选择：%1").arg(attempt.selectedIndex + 1);
}

QString MockAnswerCard::marksText(const learnkit::Attempt& attempt)
{
    // Only a missing mark waits: a typed answer marked 0 out of 4 passes this test and shows its
    // 0.
    if (attempt.responseText && !attempt.earnedPoints) return QStringLiteral("待批改/复核");
    // A stored mark wins over `correct`. Without one, a choice worth 4 earns 4 when correct and 0
    // when not.
    const double earned = attempt.earnedPoints.value_or(attempt.correct ? attempt.points : 0);
    return QStringLiteral("%1 / %2 分").arg(wholeNumber(earned)).arg(wholeNumber(attempt.points));
}

MockAnswerCard::MockAnswerCard(const learnkit::Attempt& attempt, QWidget* parent) : Card(palette::panel(), 12, parent)
{
    setObjectName("mock.answerCard");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);
    const auto& snapshot = attempt.questionSnapshot;
    // Without a snapshot the question's ID stands in for the prompt, and the explanation at the
    // end is empty.
    style::addText(*column, "mock.answerQuestion", style::headline(), Qt::white,
                   QString::fromStdString(snapshot ? snapshot->prompt : attempt.questionID));
    auto* answer = style::addText(*column, "mock.answerGiven", style::font(13), Qt::white, answerText(attempt));
    answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    style::addText(*column, "mock.answerMarks", style::font(13), palette::accent(), marksText(attempt));
    if (attempt.aiGrade) column->addWidget(new AIGradeView(*attempt.aiGrade, attempt.gradingStatus));
    style::addText(*column, "mock.answerExplanation", style::callout(), Qt::white,
                   snapshot ? QString::fromStdString(snapshot->explanation) : QString());
}

} // namespace learnapp
