/*
 * Stacks the caption, the shared material if there is any, and the block for the current slot.
 * refresh() rewrites the caption, lets followSession() replace the material when the session ID
 * changes, then keeps, replaces or removes the block. The slot comes from the mock session and the
 * question from the practice controller, and a block is shown only when both exist.
 */
#include "learnapp/screens/mock/mock_question_column.hpp"

#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/screens/common/disclosure_group.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnapp/screens/marking/stimuli_view.hpp"
#include "learnapp/screens/mock/mock_question_block.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {

MockQuestionColumn::MockQuestionColumn(const PracticeParts& parts, bool showInsert, QWidget* parent)
    : Card(palette::panel(), 15, parent), parts_(parts), showInsert_(showInsert), column_(new QVBoxLayout(this)),
      caption_(style::label("mock.caption", style::caption(), palette::muted(), true))
{
    setObjectName("mock.questionColumn");
    column_->setContentsMargins(25, 25, 25, 25);
    column_->setSpacing(20);
    column_->addWidget(caption_);
    refresh();
}

void MockQuestionColumn::followSession(const learnkit::MockSession& mock)
{
    // Keyed on the session, not on the paper's content, so within a session a refresh leaves the
    // fold as the student set it.
    if (sessionID_ == parts_.practice.sessionID()) return;
    sessionID_ = parts_.practice.sessionID();
    delete insert_;
    insert_ = nullptr;
    if (mock.paper.sharedStimuli.empty()) return;
    insert_ = new DisclosureGroup("mock.insert", QStringLiteral("试卷材料 / Insert"));
    auto* stimuli = new StimuliView(mock.paper.sharedStimuli);
    stimuli->setObjectName("mock.stimuli");
    insert_->content().addWidget(stimuli);
    insert_->setExpanded(showInsert_);
    // Index 1 is right below the caption; the previous session's block may still be in the layout
    // and has to stay underneath.
    column_->insertWidget(1, insert_);
    insert_->show(); // the column may already be on screen
}

void MockQuestionColumn::refresh()
{
    const auto mock = parts_.mockExam.mockSession();
    if (!mock) return;
    const auto& blueprint = mock->paper.blueprint;
    caption_->setText(QStringLiteral("%1 分 · 作答期间不显示答案 · %2")
                          .arg(wholeNumber(blueprint.marks))
                          .arg(blueprint.calculator ? QStringLiteral("允许使用计算器") : QStringLiteral("不使用计算器")));
    followSession(*mock);

    const auto& question = parts_.practice.question();
    const auto& slots = blueprint.slots;
    const auto slot = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.id == mock->currentSlot; });
    const bool shows = question && slot != slots.end();
    // shows is tested first because slot may be the end iterator and question may be empty. The
    // rest compares by value, so a refresh with equal content keeps the widget, with its cursor
    // and undo history, while a different slot or question gets a new one.
    if (block_ && (!shows || block_->slot() != *slot || block_->question() != *question)) {
        delete block_;
        block_ = nullptr;
    }
    if (shows && !block_) {
        block_ = new MockQuestionBlock(parts_, *slot, *question);
        column_->addWidget(block_);
        block_->show(); // the column may already be on screen
    }
    if (block_) block_->refresh();
}

} // namespace learnapp
