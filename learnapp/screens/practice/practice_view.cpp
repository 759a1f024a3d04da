/*
 * Puts the session screen together and keeps it in step with the components. One refresh, run
 * through the collected change signals, passes on to the status bar and the score panel, then
 * decides whether the interruption card or the question card is seen. The question card is the
 * only part created and deleted along the way; the others live as long as the screen.
 */
#include "learnapp/screens/practice/practice_view.hpp"

#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/practice/interruption_card.hpp"
#include "learnapp/screens/practice/practice_status_bar.hpp"
#include "learnapp/screens/practice/question_card.hpp"
#include "learnapp/screens/practice/score_panel.hpp"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace learnapp {

PracticeView::PracticeView(const PracticeParts& parts, QWidget* parent)
    : QWidget(parent), parts_(parts),
      statusBar_(new PracticeStatusBar({parts.session, parts.settings, parts.views, parts.practice, parts.records, parts.guard})),
      column_(new QVBoxLayout), interruption_(new InterruptionCard(parts.guard, parts.session)),
      score_(new ScorePanel(parts.views, parts.selection, parts.settings, parts.ai))
{
    auto* questionPanel = new Card(palette::panel(), 20);
    questionPanel->setObjectName("practice.questionPanel");
    // The panel takes column_ as its layout, so whatever is added to column_ later, such as a new
    // question card, becomes the panel's child.
    questionPanel->setLayout(column_);
    column_->setContentsMargins(30, 30, 30, 30);
    column_->setSpacing(26);
    column_->addWidget(interruption_);

    // The score panel grows with the selected chapters; on a short window it scrolls rather than
    // squeezing its rows.
    auto* scoreColumn = style::scrollArea("practice.scoreColumn", score_);
    scoreColumn->setFixedWidth(265);

    auto* mainRow = new QHBoxLayout;
    mainRow->setContentsMargins(32, 32, 32, 32);
    mainRow->setSpacing(28);
    mainRow->addWidget(style::scrollArea("practice.questionColumn", questionPanel), 1);
    mainRow->addWidget(scoreColumn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(statusBar_);
    layout->addLayout(mainRow, 1);

    // Hidden (the dashboard is up, or a mock paper holds this screen inside it) it makes no
    // question card: that waits until it is shown.
    (new VisibleRefresh(*this, "practice.refresh", [this] {
        // Rebuilds from the components' present state, so one run is enough however many changes
        // came before it.
        refresh();
    }))->followTurns(followPracticeParts(*new TurnChanges(this), parts_), &TurnChanges::changed);
}

void PracticeView::refresh()
{
    statusBar_->refresh();
    score_->refresh();

    const bool interrupted = parts_.session.interrupted();
    interruption_->setVisible(interrupted);
    if (interrupted) interruption_->refresh();

    const auto& question = parts_.practice.question();
    // The question is compared by value, so an unchanged one keeps its card, and with it the
    // cursor and selection. A changed or absent question drops the card.
    if (card_ && (!question || card_->question() != *question)) {
        delete card_;
        // The pointer must be cleared, since the next test and later refreshes use it to tell
        // whether a card exists. Deleting the card also takes it out of the layout.
        card_ = nullptr;
    }
    if (question && !card_) {
        card_ = new QuestionCard(parts_, *question);
        column_->addWidget(card_);
        card_->show(); // the screen may already be on screen
    }
    if (card_) {
        // During an interruption the card is hidden but not deleted, so it is still there when the
        // student resumes. It is refreshed while hidden and shows the present state when it
        // returns.
        card_->setVisible(!interrupted);
        card_->refresh();
    }
}

} // namespace learnapp
