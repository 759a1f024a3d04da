#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/exam_paper.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/json_fields.hpp"
#include "learnkit/support/uuid.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace learnkit {

// The state of one timed mock exam, saved inside the session record that runs it.
struct MockSession {
    ExamPaper paper;
    std::set<std::string> selectedOptions; // chosen optional slot ids
    std::map<std::string, ExamAnswer> answers;
    Date deadline;
    std::optional<Date> completedAt; // absent while the mock runs
    bool abandoned = false;
    std::string currentSlot;
    std::set<std::string> voidedSlots; // a voided slot earns nothing

    MockSession() = default;
    // A running mock on the paper's first slot. The paper has passed validatedPaper(), so it has a slot.
    MockSession(ExamPaper paper, Date startedAt);

    // The compulsory slots and the chosen optional ones, in slot order.
    std::vector<ExamSlot> answerSlots() const;
    // Percentage of the paper's marks earned by this session's attempts; absent until the mock is handed in,
    // the choice is legal, every scored question has exactly one counted attempt and all are marked.
    std::optional<double> score(const std::vector<Attempt>& attempts, const Uuid& sessionID) const;
    // The same from this session's own attempts, for callers that grouped a long list once.
    std::optional<double> score(const std::vector<const Attempt*>& sessionAttempts) const;
};

template <class V>
void fields(V& v, MockSession& m)
{
    v("paper", m.paper);
    v("selectedOptions", m.selectedOptions);
    v("answers", m.answers);
    v("deadline", m.deadline);
    v("completedAt", m.completedAt);
    v("abandoned", m.abandoned);
    v("currentSlot", m.currentSlot);
    v("voidedSlots", m.voidedSlots);
}

} // namespace learnkit
