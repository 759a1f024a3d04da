#include "learnapp/screens/mock/mock_practice_view.hpp"

#include "learnapp/controller/app_model.hpp"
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

MockPracticeView::MockPracticeView(AppModel& model, bool showInsert, QWidget* parent)
    : QWidget(parent), model_(model), header_(new MockHeader(model_)), body_(new QStackedWidget),
      practice_(new PracticeView(model_)), exam_(new QWidget), column_(new MockQuestionColumn(model_, showInsert)),
      navigator_(new MockNavigator(model_)), result_(new MockResultView(model_))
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

    for (QWidget* page : {static_cast<QWidget*>(practice_), exam_, static_cast<QWidget*>(result_)}) body_->addWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(body_, 1);

    connect(&model_, &AppModel::changed, this, &MockPracticeView::refresh);
    refresh();
}

void MockPracticeView::refresh()
{
    const auto mock = model_.mockSession();
    header_->setVisible(mock.has_value());
    body_->setVisible(mock.has_value());
    if (!mock) return;

    header_->refresh();
    if (model_.interrupted()) {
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
