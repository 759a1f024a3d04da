#include "learnkit/records/mock_session.hpp"

namespace learnkit {

MockSession::MockSession(ExamPaper paper, Date startedAt)
    : paper(std::move(paper)), deadline(startedAt + static_cast<double>(this->paper.blueprint.minutes) * 60),
      currentSlot(this->paper.blueprint.slots.front().id)
{
}

std::vector<ExamSlot> MockSession::answerSlots() const { return paper.blueprint.answerSlots(selectedOptions); }

std::optional<double> MockSession::score(const std::vector<Attempt>& attempts, const Uuid& sessionID) const
{
    std::vector<const Attempt*> own;
    for (const auto& attempt : attempts)
        if (attempt.sessionID == sessionID) own.push_back(&attempt);
    return score(own);
}

std::optional<double> MockSession::score(const std::vector<const Attempt*>& sessionAttempts) const
{
    if (!completedAt || abandoned || !paper.blueprint.validChoices(selectedOptions)) return std::nullopt;

    std::size_t scoredQuestions = 0;
    std::set<std::string> questionIDs;
    for (const auto& slot : answerSlots()) {
        if (voidedSlots.contains(slot.id)) continue;
        const auto question = paper.questions.find(slot.id);
        if (question == paper.questions.end()) continue;
        ++scoredQuestions;
        questionIDs.insert(question->second.id);
    }

    std::size_t counted = 0;
    double earned = 0;
    for (const auto* attempt : sessionAttempts) {
        if (!questionIDs.contains(attempt->questionID) || attempt->isVoided()) continue;
        if (attempt->responseText && !attempt->earnedPoints) return std::nullopt; // still waiting for marking
        ++counted;
        earned += attempt->earned();
    }
    // Exactly one attempt per scored question: a missing or a second attempt leaves the mock unscored.
    if (counted != scoredQuestions) return std::nullopt;
    // Voided slots lose their marks; they are not taken off the total.
    return earned * 100 / paper.blueprint.marks;
}

} // namespace learnkit
