/*
 * Lays out an AI grade as a column of texts: a header with its review state, the awards with their
 * evidence, the overall feedback and the model's confidence. display remembers the grade and
 * status it drew, returns early when both are the same, and otherwise deletes all rows and builds
 * them again.
 */
#include "learnapp/screens/marking/ai_grade_view.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnkit/records/attempt.hpp"

#include <QVBoxLayout>

namespace learnapp {

// The order matters: a human review takes precedence even if the grade is still flagged. An empty
// status equals no value, so it falls through to the flag.
QString aiGradeHeader(const learnkit::AIGrade& grade, const std::optional<std::string>& status)
{
    if (status == learnkit::GradingStatus::humanReviewed) return QStringLiteral("管理员已复核（下列保留原 AI 评分）");
    if (grade.needsReview) return QStringLiteral("AI 评分 · 待复核");
    return QStringLiteral("AI 暂定评分");
}

AIGradeView::AIGradeView(QWidget* parent) : QWidget(parent)
{
    setObjectName("aiGrade");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
}

// Delegates first, because display needs the layout to be in place.
AIGradeView::AIGradeView(const learnkit::AIGrade& grade, const std::optional<std::string>& status, QWidget* parent)
    : AIGradeView(parent)
{
    display(grade, status);
}

void AIGradeView::display(const learnkit::AIGrade& grade, const std::optional<std::string>& status)
{
    if (shown_ && shown_->first == grade && shown_->second == status) return;
    shown_.emplace(grade, status);
    // Only direct children are deleted, as each takes its own children along. The layout is not a
    // widget, so it stays and drops the deleted rows.
    for (QWidget* row : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete row;

    // The cast holds because the first constructor installs a QVBoxLayout.
    auto& column = *static_cast<QVBoxLayout*>(layout());
    // A flagged grade stays orange even once reviewed.
    style::addText(column, "aiGrade.header", style::headline(), grade.needsReview ? palette::orange() : palette::accent(),
                   aiGradeHeader(grade, status));
    for (const auto& award : grade.awards) {
        // All three values go into one arg call, so a percent sign with a digit in the feedback is
        // not taken for a placeholder.
        style::addText(column, "aiGrade.award", style::caption(), Qt::white,
                       QStringLiteral("%1 · %2 分 · %3")
                           .arg(QString::fromStdString(award.criterionID), QString::number(wholeNumber(award.marks)),
                                QString::fromStdString(award.feedback)));
        if (!award.evidence.empty())
            style::addText(column, "aiGrade.evidence", style::caption(), palette::muted(),
                           QStringLiteral("依据：") + QString::fromStdString(award.evidence));
    }
    style::addText(column, "aiGrade.feedback", style::callout(), Qt::white, QString::fromStdString(grade.feedback));
    // Confidence is treated as a fraction: 0.5 is shown as 50%.
    style::addText(column, "aiGrade.model", style::caption(), palette::muted(),
                   QStringLiteral("模型：%1 · 模型自评置信度 %2%（非校准准确率）")
                       .arg(QString::fromStdString(grade.model), QString::number(wholeNumber(grade.confidence * 100))));
}

} // namespace learnapp
