/*
 * Checks a set of letter boundaries and turns a percentage into a letter or a number with fixed
 * decimals. The lookup takes the first boundary reached, which is the best letter only in a
 * descending list, so it relies on the order that validated() enforces.
 */
#include "learnkit/records/grade_scale.hpp"

#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>

namespace learnkit {

namespace {

bool wellFormed(const std::vector<GradeBoundary>& boundaries)
{
    static const std::vector<std::string> letters{"A", "B", "C", "D", "E"};
    if (boundaries.size() != letters.size()) return false;
    for (std::size_t i = 0; i < letters.size(); ++i)
        if (boundaries[i].letter != letters[i]) return false;
    if (boundaries.back().minimum != 0) return false;
    const bool inRange = std::all_of(boundaries.begin(), boundaries.end(),
                                     [](const GradeBoundary& b) { return b.minimum >= 0 && b.minimum <= 100; });
    if (!inRange) return false;
    // Equal neighbours fail too: with A and B both at 70, no score could ever earn B.
    for (std::size_t i = 1; i < boundaries.size(); ++i)
        if (!(boundaries[i - 1].minimum > boundaries[i].minimum)) return false;
    return true;
}

} // namespace

const GradeScale& GradeScale::validated() const
{
    if (!wellFormed(boundaries)) throw StudyError::service("等级边界应满足 100 ≥ A > B > C > D > E = 0。");
    return *this;
}

std::string GradeScale::letter(double percentage) const
{
    // Nothing is rounded: with minimums 80, 70, 60, 50 and 0, a score of 70 gives B and 69.9 gives
    // C.
    for (const auto& boundary : boundaries)
        if (boundary.minimum <= percentage) return boundary.letter;
    return "E";
}

std::string GradeScale::label(double percentage, GradeStyle style, int decimals) const
{
    if (style == GradeStyle::letters) return letter(percentage);
    return numbers::fixed(percentage, decimals);
}

} // namespace learnkit
