#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnkit/support/uuid.hpp"

#include <optional>
#include <vector>

class QVBoxLayout;

namespace learnapp {

class MockExamController;
class MockRowButton;

// The right column of a running mock: the choice each optional group asks for, and one row per slot
// with its status and whether a draft is saved; a row asks the controller to move to its slot.
class MockNavigator final : public Card {
public:
    explicit MockNavigator(MockExamController& mockExam, QWidget* parent = nullptr);

    void refresh();

private:
    // Requirement lines and slot rows are laid out once per paper.
    void followPaper();

    MockExamController& mockExam_;
    QVBoxLayout* requirements_;
    QVBoxLayout* rows_;
    std::optional<learnkit::Uuid> paperID_;
    std::vector<MockRowButton*> slots_;
};

} // namespace learnapp
