#pragma once

#include "learnapp/screens/practice/practice_parts.hpp"
#include <QWidget>

class QStackedWidget;

namespace learnapp {

class MockHeader;
class MockNavigator;
class MockQuestionColumn;
class MockResultView;
class PracticeView;

// The window's content while a mock exam or daily paper runs: its header over the paper (question
// column and navigator), over the results once handed in, or over the practice screen with its
// resume controls while the session is interrupted. Empty without a mock. Only whether the shared
// material starts folded open is its own; everything else follows the components.
class MockPracticeView final : public QWidget {
public:
    MockPracticeView(const PracticeParts& parts, bool showInsert, QWidget* parent = nullptr);

    void refresh();

private:
    PracticeParts parts_;
    MockHeader* header_;
    QStackedWidget* body_;
    PracticeView* practice_;
    QWidget* exam_;
    MockQuestionColumn* column_;
    MockNavigator* navigator_;
    MockResultView* result_;
};

} // namespace learnapp
