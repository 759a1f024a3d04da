#pragma once

#include "learnkit/curriculum/question_provider.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/support/random.hpp"

namespace learnkit {

// Curriculum practice: composes a new task on the spot for any chapter of the six courses, from a
// numeric template with random numbers or from the written-task table. Same chapter, tier and
// prompt always give the same question id.
class CambridgeQuestionProvider final : public QuestionProvider {
public:
    explicit CambridgeQuestionProvider(CourseTier tier, RandomSource& random = systemRandom()) : tier_(tier), random_(&random) {}

    CourseTier tier() const { return tier_; }

    Question next(const std::set<std::string>& chapterIDs, const std::optional<std::string>& excluding,
                  std::stop_token stop) const override;
    // Up to 64 tries; a question equal to `excluding` is kept as the last resort.
    Question next(const std::set<std::string>& chapterIDs, const std::optional<std::string>& excluding,
                  const std::set<std::string>& rejecting, std::stop_token stop) const override;

    // One new question for the chapter at this provider's tier.
    Question generate(const Chapter& chapter) const;

private:
    CourseTier tier_;
    RandomSource* random_;
};

} // namespace learnkit
