/*
 * Puts one exam slot on screen and passes the student's actions on: choosing the option, saving
 * the draft and handing in go to the mock exam controller, while the answer widget works with the
 * practice controller. The slot and question are fixed at construction, so refresh() touches only
 * the option button's text and the answer. A draftChanged signal takes the shorter way through
 * followDraft() and leaves the option button alone.
 */
#include "learnapp/screens/mock/mock_question_block.hpp"

#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnapp/screens/marking/stimuli_view.hpp"
#include "learnapp/screens/mock/mock_choice_answer.hpp"
#include "learnapp/screens/mock/mock_written_answer.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {
namespace {

// A question with response set is answered in writing, one without it by choice.
AnswerInput* makeMockAnswer(PracticeSessionController& practice, const learnkit::Question& question)
{
    if (question.response) return new MockWrittenAnswer(practice, question);
    return new MockChoiceAnswer(practice, question);
}

QLabel* promptLabel(const std::string& prompt)
{
    auto* label = style::label("mock.prompt", style::font(17), Qt::white, true);
    label->setText(QString::fromStdString(prompt));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The slot and question are moved into the members, so the answer must be made from question_, not
// from the moved-from parameter; question_ is therefore declared before answer_.
MockQuestionBlock::MockQuestionBlock(const PracticeParts& parts, learnkit::ExamSlot slot, learnkit::Question question,
                                     QWidget* parent)
    : QWidget(parent), parts_(parts), slot_(std::move(slot)), question_(std::move(question)),
      answer_(makeMockAnswer(parts_.practice, question_))
{
    auto* title = style::label("mock.slotTitle", style::headline());
    title->setText(QStringLiteral("%1 · %2 分").arg(QString::fromStdString(slot_.id)).arg(wholeNumber(slot_.marks)));
    auto* header = new QHBoxLayout;
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // option_ stays null for a slot without a choice group, which refresh() relies on.
    if (slot_.choiceGroup) {
        option_ = style::button("mock.optionToggle", style::ButtonStyle::bordered);
        // The click changes only the controller's selection; the button's text follows at the next
        // refresh().
        connect(option_, &QPushButton::clicked, this, [this] { parts_.mockExam.toggleMockOption(slot_.id); });
        header->addWidget(option_, 0, Qt::AlignVCenter);
    }

    auto* save = style::button("mock.saveDraft", style::ButtonStyle::bordered);
    save->setText(QStringLiteral("保存本题答案"));
    connect(save, &QPushButton::clicked, this, [this] { parts_.mockExam.saveMockDraft(); });
    auto* handIn = style::button("mock.handIn", style::ButtonStyle::prominent);
    handIn->setText(QStringLiteral("交卷并开始批改"));
    // The hand-in time comes from the same views_.now() as the header's countdown, so both follow
    // one clock.
    connect(handIn, &QPushButton::clicked, this, [this] { parts_.mockExam.finishMock(false, parts_.views.now()); });
    auto* actions = new QHBoxLayout;
    actions->addWidget(save);
    actions->addStretch(1);
    actions->addWidget(handIn);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addLayout(header);
    // Material of this question alone; the paper's shared material is laid out by the question
    // column.
    if (question_.generated && !question_.generated->stimuli.empty()) {
        auto* stimuli = new StimuliView(question_.generated->stimuli);
        stimuli->setObjectName("mock.stimuli");
        column->addWidget(stimuli);
    }
    column->addWidget(promptLabel(question_.prompt));
    column->addWidget(answer_);
    column->addLayout(actions);
    column->addWidget(style::note("mock.rules", QStringLiteral("切换题目时保存当前答案。选答题须按右侧要求选择；仅选入的题计分。"
                                                               "未作答/到时未完成的必答题按组件总分计零分。")));

    // With this block as the context object, the connection goes when the column deletes the
    // block.
    connect(&parts_.practice, &PracticeSessionController::draftChanged, this, &MockQuestionBlock::followDraft);
    refresh();
}

void MockQuestionBlock::refresh()
{
    if (option_) {
        const auto mock = parts_.mockExam.mockSession();
        // With no mock the option counts as not chosen.
        const bool chosen = mock && mock->selectedOptions.contains(slot_.id);
        option_->setText(chosen ? QStringLiteral("已选答 · 点击取消") : QStringLiteral("将本题选入答卷"));
    }
    answer_->refresh();
}

void MockQuestionBlock::followDraft() { answer_->refresh(); }

} // namespace learnapp
