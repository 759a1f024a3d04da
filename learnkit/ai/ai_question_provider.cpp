/*
 * Serves practice questions one at a time: a point is planned under the lock, the engine writes a
 * question for it without the lock, and the lock is taken again to record the result. Evidence,
 * counts, used ids and the sequence number are shared by concurrent calls, so mutex_ guards them.
 */
#include "learnkit/ai/ai_question_provider.hpp"

#include "learnkit/insights/practice_planner.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>

namespace learnkit {

AIQuestionProvider::AIQuestionProvider(std::shared_ptr<StudyAIEngine> engine, std::vector<KnowledgePoint> points, CourseTier tier,
                                       std::map<std::string, std::int64_t> counts, std::vector<PointEvidence> evidence,
                                       std::set<std::string> used)
    : engine_(std::move(engine)), points_(std::move(points)), tier_(tier), counts_(std::move(counts)), used_(std::move(used)),
      evidence_(std::move(evidence))
{
}

void AIQuestionProvider::updateEvidence(std::vector<PointEvidence> evidence)
{
    const std::lock_guard lock(mutex_);
    evidence_ = std::move(evidence);
    for (const auto& entry : evidence_) {
        auto& count = counts_[entry.id];
        // The count can only rise: a stored 3 stays 3 against an independentCount of 2 and becomes
        // 5 against 5. An id with no entry starts at 0.
        count = std::max(count, entry.independentCount);
    }
}

Question AIQuestionProvider::next(const std::set<std::string>& chapterIDs, const std::optional<std::string>& excluding,
                                  std::stop_token stop) const
{
    return next(chapterIDs, excluding, {}, std::move(stop));
}

Question AIQuestionProvider::next(const std::set<std::string>& chapterIDs, const std::optional<std::string>& excluding,
                                  const std::set<std::string>& rejecting, std::stop_token stop) const
{
    KnowledgePoint chosen;
    std::set<std::string> avoiding;
    {
        // One lock covers the planning and the copy of used_, so both see the same state.
        const std::lock_guard lock(mutex_);
        std::vector<KnowledgePoint> candidates;
        std::ranges::copy_if(points_, std::back_inserter(candidates),
                             [&](const KnowledgePoint& p) { return chapterIDs.contains(p.chapterID()); });
        chosen = PracticePlanner::next(candidates, evidence_, sequence_, counts_, Date::now());
        avoiding = used_;
    }
    // Rejected and excluded ids bar a question for this call only; they are not added to used_.
    avoiding.insert(rejecting.begin(), rejecting.end());
    if (excluding) avoiding.insert(*excluding);

    // Unlocked while the question is written: another call may run meanwhile.
    auto question = engine_->generate(chosen, tier_, std::nullopt, std::nullopt, {}, avoiding, std::move(stop));
    // This check comes before the bookkeeping, so a refused question leaves counts, used ids and
    // sequence as they were.
    if (!chapterIDs.contains(question.chapterID) || avoiding.contains(question.id))
        throw StudyError::service("模型重复了已使用或已作废的题目。");

    const std::lock_guard lock(mutex_);
    // The planned point gets the credit, whatever point the question itself names.
    ++counts_[chosen.coverageKey()];
    used_.insert(question.id);
    ++sequence_;
    return question;
}

std::map<std::string, std::int64_t> AIQuestionProvider::counts() const
{
    const std::lock_guard lock(mutex_);
    return counts_;
}

std::int64_t AIQuestionProvider::sequence() const
{
    const std::lock_guard lock(mutex_);
    return sequence_;
}

} // namespace learnkit
