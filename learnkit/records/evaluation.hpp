#pragma once

#include "learnkit/records/attempt.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace learnkit {

// Score summary of attempts over a chosen set of chapters. Only the earliest attempt at a question counts.
struct Evaluation {
    std::optional<double> percentage;
    std::int64_t answered = 0;
    std::int64_t totalAttempts = 0;
    std::int64_t coveredChapters = 0;
    std::int64_t selectedChapters = 0;
    std::int64_t pendingAttempts = 0;
    std::map<std::string, double> byChapter;

    static Evaluation calculate(const std::vector<const Attempt*>& attempts, const std::set<std::string>& chapterIDs);
    static Evaluation calculate(const std::vector<Attempt>& attempts, const std::set<std::string>& chapterIDs);

    double coverage() const;
};

} // namespace learnkit
