/*
 * Runs the marking sheet around one form: user actions change form_, and refresh() redraws from
 * the controllers and that form. Picking an entry resets the form through choose(), the input
 * fields write into it directly, and save() submits it and redraws with either a cleared form or
 * an error. Changes announced by the records, AI and settings controllers lead to the same
 * refresh(). The detail is rebuilt only when its answer differs from the copy in detailShown_, so
 * an unrelated change leaves the criterion fields and their caret alone.
 */
#include "learnapp/screens/review/answer_review_view.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/review/answer_review_detail.hpp"
#include "learnapp/screens/review/review_answer_list.hpp"
#include "learnapp/screens/review/review_bottom_bar.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace learnapp {

// The bar binds its fields to form_ by reference. That works in this list because form_ is
// declared before bar_ and is therefore already constructed.
AnswerReviewView::AnswerReviewView(const Parts& parts, QWidget* parent)
    : Card(palette::panel(), 12, parent), parts_(parts), title_(style::label("review.title", style::title2())),
      retry_(style::button("review.retryAI", style::ButtonStyle::bordered)),
      close_(style::button("review.close", style::ButtonStyle::bordered)),
      empty_(style::label("review.empty", style::font(13), palette::muted(), true)), pickerRow_(new QWidget),
      picker_(new QComboBox), answers_(new ReviewAnswerList(this)), detailHolder_(nullptr),
      bar_(new ReviewBottomBar(form_, [this] { save(); })),
      error_(style::label("review.error", style::font(13), palette::orange(), true))
{
    setObjectName("review");
    setFixedSize(800, 680);
    setOutline(palette::faded(Qt::white, 0.1));

    retry_->setText(QStringLiteral("重试待批改 AI 评分"));
    connect(retry_, &QPushButton::clicked, this, [this] { parts_.ai.retryAIPending(); });
    close_->setText(QStringLiteral("关闭"));
    connect(close_, &QPushButton::clicked, this, [this] { parts_.navigation.dismiss(NavigationController::Sheet::review); });
    // Focus given to the sheet goes on to the close button.
    setFocusProxy(close_);
    auto* header = new QHBoxLayout;
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(retry_);
    header->addWidget(close_);

    empty_->setText(QStringLiteral("没有待批改的有效答案。"));
    empty_->setContentsMargins(30, 30, 30, 30);

    picker_->setObjectName("review.picker");
    picker_->setModel(answers_);
    // Connected after setModel, because that call selects the first row and would otherwise run
    // choose() before detailHolder_ and detailScroll_ are set.
    connect(picker_, &QComboBox::currentIndexChanged, this, &AnswerReviewView::choose);
    auto* pickerLabel = style::label("review.pickerLabel", style::font(13));
    pickerLabel->setText(QStringLiteral("选择答案"));
    auto* pickerLayout = new QHBoxLayout(pickerRow_);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(pickerLabel);
    pickerLayout->addWidget(picker_, 1);

    auto* holder = new QWidget;
    detailHolder_ = new QVBoxLayout(holder);
    detailHolder_->setContentsMargins(0, 0, 12, 0); // clear of the scroll bar
    detailScroll_ = style::scrollArea("review.detail", holder);

    // The error line keeps its room below the bar, so the bar stays put when an error appears.
    // Measured on Chinese text: its fallback font makes the line taller than the label's own font.
    error_->setMinimumHeight(
        error_->fontMetrics().boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("评分")).height());

    auto* caption = style::label("review.caption", style::caption(), palette::muted(), true);
    caption->setText(
        QStringLiteral("AI 暂定评分可复核；低置信度或评分分歧保持待批改。管理员复核需填写说明，保留原 AI 分项和修改记录。"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addLayout(header);
    column->addWidget(empty_);
    column->addWidget(pickerRow_);
    column->addWidget(detailScroll_, 1);
    column->addWidget(bar_);
    column->addWidget(error_);
    column->addWidget(caption);
    // Without the detail the rows keep to the top.
    column->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    (new VisibleRefresh(*this, "review.refresh", [this] { refresh(); }))
        ->follow(parts_.records, &RecordsController::changed)
        .follow(parts_.ai, &AIController::changed)
        .follow(parts_.settings, &SettingsController::changed)
        .drawNow();
}

void AnswerReviewView::refresh()
{
    // These pointers lead into the controller's records, so they are used within this call and not
    // kept. What lasts between calls is the chosen id in form_ and the copy in detailShown_.
    const auto answers = parts_.views.reviewableAnswers();
    title_->setText(QStringLiteral("管理员批改 · %1 题").arg(answers.size()));
    // A retry is offered only while no grading is running and the AI is enabled.
    retry_->setEnabled(parts_.ai.gradingCount() <= 0 && parts_.ai.configuration().enabled);
    empty_->setVisible(answers.empty());
    pickerRow_->setVisible(!answers.empty());
    fillPicker(answers);
    showDetail(answers.empty() ? nullptr : findAnswer(answers, form_.chosen));
    error_->setText(QString::fromStdString(form_.error));
}

void AnswerReviewView::fillPicker(const std::vector<const learnkit::Attempt*>& answers)
{
    // Refilling the model and setting the index can both change the current entry. Without the
    // blocker choose() would run, clear the marks and note being typed and call refresh() again.
    // Only the picker's own signals are held back; it still hears its model's changes.
    const QSignalBlocker quiet(picker_);
    answers_->show(answers);
    // A chosen answer that has left the list selects no entry at all.
    picker_->setCurrentIndex(form_.chosen ? answers_->rowOf(*form_.chosen) : 0);
}

void AnswerReviewView::showDetail(const learnkit::Attempt* answer)
{
    detailScroll_->setVisible(answer != nullptr);
    bar_->setVisible(answer != nullptr);
    error_->setVisible(answer != nullptr);
    if (!answer) {
        // The fields' callback reads *detailShown_, so the widgets go before the copy is reset.
        delete detail_;
        detail_ = nullptr;
        detailShown_.reset();
        return;
    }
    if (!detailShown_ || *detailShown_ != *answer) {
        delete detail_;
        // The copy is made before the detail is built, so that the callback below refers to an
        // answer that stays in place when the records change.
        detailShown_ = *answer;
        // The callback refreshes only the bar, for the running sum. Rebuilding the detail from it
        // would delete the very field whose signal is being handled.
        detail_ = answerDetail(*detailShown_, form_.criterionInputs, [this] { bar_->refresh(*detailShown_); });
        detailHolder_->addWidget(detail_);
    }
    // The bar is refreshed even when the detail is kept, since the form may have changed while the
    // answer did not.
    bar_->refresh(*answer);
}

void AnswerReviewView::choose(int pickerIndex)
{
    // The "请选择" row and index -1 both give no id, which leaves the form empty and the detail
    // hidden.
    form_.choose(answers_->answerAt(pickerIndex), parts_.views.reviewableAnswers());
    // The inputs start over, so the detail is built afresh even for the same answer.
    showDetail(nullptr);
    refresh();
}

void AnswerReviewView::save()
{
    // Looked up again at the moment of saving: if the chosen answer is no longer reviewable,
    // nothing is submitted.
    const auto answers = parts_.views.reviewableAnswers();
    const auto* found = findAnswer(answers, form_.chosen);
    if (!found) return;
    const auto answer = *found; // saving changes the records it points into
    saveReview(parts_.review, answer, form_);
    // Needed after success and failure alike. A saved form comes back empty with the picker on row
    // 0; a failed one keeps its input and shows its error.
    refresh();
}

} // namespace learnapp
