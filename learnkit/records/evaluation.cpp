#include "learnkit/records/evaluation.hpp"

#include <algorithm>

namespace learnkit {

namespace {

std::optional<double> score(const std::vector<const Attempt*>& attempts)
{
    double possible = 0;
    double earned = 0;
    for (const auto* attempt : attempts) {
        possible += attempt->points;
        earned += attempt->earned();
    }
    if (!(possible > 0)) return std::nullopt;
    return 100 * earned / possible;
}

} // namespace

Evaluation Evaluation::calculate(const std::vector<Attempt>& attempts, const std::set<std::string>& chapterIDs)
{
    return calculate(pointersTo(attempts), chapterIDs);
}

Evaluation Evaluation::calculate(const std::vector<const Attempt*>& attempts, const std::set<std::string>& chapterIDs)
{
    Evaluation result;
    result.selectedChapters = static_cast<std::int64_t>(chapterIDs.size());

    std::vector<const Attempt*> relevant;
    for (const auto* attempt : attempts) {
        if (attempt->isVoided() || !chapterIDs.contains(attempt->chapterID)) continue;
        relevant.push_back(attempt);
        ++(attempt->isGraded() ? result.totalAttempts : result.pendingAttempts);
    }

    std::vector<const Attempt*> counted;
    for (const auto* attempt : earliestPerQuestion(relevant))
        if (attempt->isGraded()) counted.push_back(attempt);
    result.answered = static_cast<std::int64_t>(counted.size());
    result.percentage = score(counted);

    for (const auto& chapterID : chapterIDs) {
        std::vector<const Attempt*> inChapter;
        std::copy_if(counted.begin(), counted.end(), std::back_inserter(inChapter),
                     [&](const Attempt* a) { return a->chapterID == chapterID; });
        if (const auto chapterScore = score(inChapter)) result.byChapter.emplace(chapterID, *chapterScore);
    }
    result.coveredChapters = static_cast<std::int64_t>(result.byChapter.size());
    return result;
}

double Evaluation::coverage() const
{
    if (selectedChapters == 0) return 0;
    return static_cast<double>(coveredChapters) / static_cast<double>(selectedChapters);
}

} // namespace learnkit
