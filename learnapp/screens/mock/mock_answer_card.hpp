#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnkit/records/attempt.hpp"

#include <QString>

namespace learnapp {

// One handed-in answer of a mock: the question, what was answered, the marks (or that marking is
// still to come), the AI grade when there is one, and the explanation.
class MockAnswerCard final : public Card {
public:
    explicit MockAnswerCard(const learnkit::Attempt& attempt, QWidget* parent = nullptr);

    // "作答：…" for a typed answer, "选择：…" (numbered from 1) for a choice.
    static QString answerText(const learnkit::Attempt& attempt);
    // The earned marks over the full marks, or that the answer waits for marking or review.
    static QString marksText(const learnkit::Attempt& attempt);
};

} // namespace learnapp
