#pragma once

#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/curriculum/question_provider.hpp"
#include "learnkit/records/course_insight.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace learnkit {

// The question source of AI practice: for each request the planner picks one point of the chosen
// chapters (weak, due or least practised in turn), the engine writes and reviews a question for it,
// and the provider records it so no id is ever served twice. A failed request changes nothing.
// Safe to call from several threads; the state is never locked while a question is being written.
class AIQuestionProvider : public QuestionProvider {
public:
    AIQuestionProvider(std::shared_ptr<StudyAIEngine> engine, std::vector<KnowledgePoint> points, CourseTier tier,
                       std::map<std::string, std::int64_t> counts, std::vector<PointEvidence> evidence,
                       std::set<std::string> used);

    // Replaces the evidence; each entry raises the count of its point to its independent answers.
    void updateEvidence(std::vector<PointEvidence> evidence);

    Question next(const std::set<std::string>& chapterIDs, const std::optional<std::string>& excluding,
                  std::stop_token stop) const override;
    Question next(const std::set<std::string>& chapterIDs, const std::optional<std::string>& excluding,
                  const std::set<std::string>& rejecting, std::stop_token stop) const override;

    std::map<std::string, std::int64_t> counts() const;
    std::int64_t sequence() const;

private:
    std::shared_ptr<StudyAIEngine> engine_;
    std::vector<KnowledgePoint> points_;
    CourseTier tier_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::int64_t> counts_;
    mutable std::set<std::string> used_;
    std::vector<PointEvidence> evidence_;
    mutable std::int64_t sequence_ = 0;
};

} // namespace learnkit
