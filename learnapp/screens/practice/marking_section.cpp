/*
 * Shows the marking of the question just answered. Each refresh() looks up the current attempt in
 * the records and derives the status line, the AI grade and the retry button from it, while the
 * explanation and criteria are fixed when the section is built. A missing attempt is allowed
 * throughout and reads as an answer still waiting for marking.
 */
#include "learnapp/screens/practice/marking_section.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnapp/screens/marking/ai_grade_view.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {
namespace {

// The attempt submit() recorded last, searched from the newest.
const learnkit::Attempt* currentAttempt(const PracticeSessionController& practice, const RecordsController& records)
{
    // Returns null when no attempt is current or when none in the records has its id. The result
    // points into the records' own list, so refresh() looks it up anew each time and does not keep
    // it.
    const auto& id = practice.currentAttemptID();
    if (!id) return nullptr;
    const auto& attempts = records.store().attempts;
    // The index is unsigned, so it is tested before it is lowered: three attempts are visited as
    // 2, 1, 0, and an empty list is not entered.
    for (auto i = attempts.size(); i-- > 0;)
        if (attempts[i].id == *id) return &attempts[i];
    return nullptr;
}

QString markingStatus(const learnkit::Attempt* attempt, const learnkit::Question& question)
{
    // A text answer without earned points has not been marked yet, so its correct flag must not be
    // turned into a score.
    if (!attempt || (attempt->responseText && !attempt->earnedPoints)) return QStringLiteral("答案已保存 · 待批改/复核");
    // Earned points win when present. Otherwise the attempt is all or nothing: one worth 2 points
    // shows 2 when correct and 0 when wrong.
    const double earned = attempt->earnedPoints.value_or(attempt->correct ? attempt->points : 0);
    return QStringLiteral("答案已评分 · %1 / %2 分").arg(wholeNumber(earned)).arg(wholeNumber(question.points));
}

} // namespace

MarkingSection::MarkingSection(const PracticeSessionController& practice, const RecordsController& records, AIController& ai,
                               const learnkit::Question& question, QWidget* parent)
    : Card(palette::faded(palette::accent(), 0.06), 14, parent), practice_(practice), records_(records), ai_(ai),
      question_(question),
      status_(style::label("question.markingStatus", style::font(15, QFont::DemiBold), palette::accent(), true)),
      aiGrade_(new AIGradeView), retry_(style::button("question.retryAI", style::ButtonStyle::bordered))
{
    aiGrade_->setObjectName("question.aiGrade");
    retry_->setText(QStringLiteral("重试自动批改"));
    // The click names no attempt; the AI controller decides what it retries.
    connect(retry_, &QPushButton::clicked, &ai_, &AIController::retryAIPending);
    auto* explanation = style::label("question.explanation", style::font(15), palette::faded(Qt::white, 0.85), true);
    explanation->setText(QString::fromStdString(question_.explanation));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(12);
    column->addWidget(status_);
    column->addWidget(aiGrade_);
    column->addWidget(retry_, 0, Qt::AlignLeft);
    column->addWidget(explanation);
    // A numeric question has a response too, so the kind is checked as well; its criteria are not
    // listed.
    if (question_.response && question_.response->kind == learnkit::ResponseKind::written) {
        for (const auto& criterion : question_.response->criteria) {
            auto* line = style::label("question.criterion", style::caption(), palette::muted(), true);
            line->setText(QStringLiteral("• ") + QString::fromStdString(criterion));
            column->addWidget(line);
        }
    }
    refresh();
}

void MarkingSection::refresh()
{
    const auto* attempt = currentAttempt(practice_, records_);
    status_->setText(markingStatus(attempt, question_));
    // The grade is dereferenced only under this flag, which covers both a missing attempt and an
    // attempt without a grade.
    const bool graded = attempt && attempt->aiGrade;
    aiGrade_->setVisible(graded);
    if (graded) aiGrade_->display(*attempt->aiGrade, attempt->gradingStatus);
    retry_->setVisible(attempt && attempt->gradingStatus == "serviceFailed");
    // The button can be visible yet disabled: it waits while a grading is running and stays off
    // when AI is disabled in the configuration.
    retry_->setEnabled(ai_.gradingCount() < 1 && ai_.configuration().enabled);
}

} // namespace learnapp
