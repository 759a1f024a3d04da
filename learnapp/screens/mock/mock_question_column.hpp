#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/practice/practice_parts.hpp"
#include "learnkit/records/mock_session.hpp"
#include "learnkit/support/uuid.hpp"

#include <optional>

class QLabel;
class QVBoxLayout;

namespace learnapp {

class DisclosureGroup;
class MockQuestionBlock;

// The left column of a running mock: the paper's marks and calculator rule, the shared material
// (folded open for each new paper) and the current slot's question.
class MockQuestionColumn final : public Card {
public:
    MockQuestionColumn(const PracticeParts& parts, bool showInsert, QWidget* parent = nullptr);

    void refresh();

private:
    // The shared material, laid out once for each mock session.
    void followSession(const learnkit::MockSession& mock);

    PracticeParts parts_;
    bool showInsert_;
    QVBoxLayout* column_;
    QLabel* caption_;
    std::optional<learnkit::Uuid> sessionID_;
    DisclosureGroup* insert_ = nullptr;
    MockQuestionBlock* block_ = nullptr;
};

} // namespace learnapp
