/*
 * Chooses what fills the window during a mock: TurnChanges signals a change in the parts, and
 * refresh() reads the session state and picks one of three stacked pages. The header and the paper
 * or result page are brought up to date before that page is switched in; the practice page is not
 * refreshed from here. A paper or result page left behind is not refreshed from here until it is
 * chosen again.
 */
#include "learnapp/screens/mock/mock_practice_view.hpp"

#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/mock/mock_header.hpp"
#include "learnapp/screens/mock/mock_navigator.hpp"
#include "learnapp/screens/mock/mock_question_column.hpp"
#include "learnapp/screens/mock/mock_result_view.hpp"
#include "learnapp/screens/practice/practice_view.hpp"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace learnapp {

MockPracticeView::MockPracticeView(const PracticeParts& parts, bool showInsert, QWidget* parent)
    : QWidget(parent), parts_(parts), header_(new MockHeader(parts.mockExam, parts.views, parts.guard)),
      body_(new QStackedWidget), practice_(new PracticeView(parts)), exam_(new QWidget),
      column_(new MockQuestionColumn(parts, showInsert)), navigator_(new MockNavigator(parts.mockExam)),
      result_(new MockResultView(parts))
{
    header_->setObjectName("mock.header");
    practice_->setObjectName("mock.practice");
    exam_->setObjectName("mock.exam");
    result_->setObjectName("mock.resultView");

    auto* examRow = new QHBoxLayout(exam_);
    examRow->setContentsMargins(24, 24, 24, 24);
    examRow->setSpacing(20);
    examRow->addWidget(style::scrollArea("mock.questionScroll", column_), 1);
    examRow->addWidget(navigator_);

    // The casts give the braced list one element type; exam_ is a plain QWidget already.
    for (QWidget* page : {static_cast<QWidget*>(practice_), exam_, static_cast<QWidget*>(result_)}) body_->addWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(body_, 1);

    // The TurnChanges object is a child of this view, so it and its connection end with the view.
    connect(&followPracticeParts(*new TurnChanges(this), parts_), &TurnChanges::changed, this, &MockPracticeView::refresh);
    refresh();
}

void MockPracticeView::refresh()
{
    const auto mock = parts_.mockExam.mockSession();
    header_->setVisible(mock.has_value());
    body_->setVisible(mock.has_value());
    if (!mock) return;

    header_->refresh();
    // Interruption is tested before completion, so an interrupted session shows the practice page
    // even if completedAt is set.
    if (parts_.session.interrupted()) {
        body_->setCurrentWidget(practice_);
    } else if (!mock->completedAt) {
        column_->refresh();
        navigator_->refresh();
        body_->setCurrentWidget(exam_);
    } else {
        result_->refresh();
        body_->setCurrentWidget(result_);
    }
}

} // namespace learnapp
