/*
 * Lays out one answer from top to bottom as a widget tree that is built once and not updated, so a
 * changed answer needs a new tree. Parts with no data, such as the drawing, the AI grade or the
 * history, are left out, while a missing question snapshot is replaced by a notice. The criterion
 * cards are the one part that takes input, which goes to the caller's map and callback.
 */
#include "learnapp/screens/review/answer_review_detail.hpp"

#include "learnapp/screens/common/fitted_image.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/marking/ai_grade_view.hpp"
#include "learnapp/screens/review/answer_review_criteria.hpp"
#include "learnapp/screens/review/answer_review_history.hpp"
#include "learnapp/screens/review/review_form.hpp"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

namespace learnapp {
namespace {

constexpr int drawingMaxHeight = 250;

QString text(const std::string& value) { return QString::fromStdString(value); }

// Data that is not an image shows nothing.
QWidget* drawing(const learnkit::json::Bytes& png)
{
    QImage image;
    // The view borrows the bytes without copying them, which is enough because loadFromData
    // decodes them before it returns. No format is passed, so Qt detects it from the data itself.
    const QByteArrayView bytes(png.data.data(), static_cast<qsizetype>(png.data.size()));
    if (!image.loadFromData(bytes)) return nullptr;
    auto* view = new FittedImage(std::move(image), drawingMaxHeight);
    view->setObjectName("review.drawing");
    return view;
}

} // namespace

QWidget* answerDetail(const learnkit::Attempt& answer, std::map<std::string, std::string>& criterionInputs,
                      std::function<void()> edited)
{
    const auto& snapshot = answer.questionSnapshot;
    auto* detail = new QWidget;
    detail->setObjectName("review.answer");
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    style::addText(*column, "review.prompt", style::font(13), Qt::white,
                   snapshot ? text(snapshot->prompt) : QStringLiteral("题目快照缺失"));
    column->addWidget(style::divider());
    style::addText(*column, "review.answerHeading", style::headline(), Qt::white, QStringLiteral("学生作答"));
    auto* response
        = style::addText(*column, "review.response", style::font(13), Qt::white, text(answer.responseText.value_or("")));
    // A label's text cannot be selected by default; this lets the administrator copy from the
    // answer.
    response->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (answer.drawingPNG)
        if (auto* image = drawing(*answer.drawingPNG)) column->addWidget(image);
    if (answer.aiGrade) {
        auto* grade = new AIGradeView(*answer.aiGrade, answer.gradingStatus);
        grade->setObjectName("review.aiGrade");
        column->addWidget(grade);
    }
    column->addWidget(style::divider());
    style::addText(*column, "review.referenceHeading", style::headline(), Qt::white, QStringLiteral("参考解析与练习评分要点"));
    style::addText(*column, "review.explanation", style::font(13), Qt::white, snapshot ? text(snapshot->explanation) : QString());
    // The snapshot and its response part are both optional, so the criteria lines need both. They
    // are plain reading text, apart from the rubric cards below.
    if (snapshot && snapshot->response)
        for (const auto& criterion : snapshot->response->criteria)
            style::addText(*column, "review.criterionLine", style::font(13), Qt::white, QStringLiteral("• ") + text(criterion));
    // marksByCriterion holds only when the snapshot has its generated part, so rubricOf returns
    // that part's rubric here and not its empty fallback. This is the last use of `edited`, which
    // is why it can be moved.
    if (marksByCriterion(answer)) column->addWidget(criterionCards(rubricOf(answer), criterionInputs, std::move(edited)));
    // An absent history and an empty one are treated alike, so the heading never stands over
    // nothing.
    if (answer.gradeRevisions && !answer.gradeRevisions->empty()) column->addWidget(revisionHistory(*answer.gradeRevisions));
    return detail;
}

} // namespace learnapp
