#include "learnkit/insights/practice_planner.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/report_fixtures.hpp"
#include "support/sequence_random.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

using testsupport::evidence;
using testsupport::insightOf;
using testsupport::unitOneMathsGoal;

const Date now(790000000);
const Date later = now + 86400;
const Date earlier = now - 86400;

// Targets of the goal, in catalogue order.
const std::string first = "0580-1.1:Core:Content:1";
const std::string third = "0580-1.1:Core:Content:3";
const std::string sets = "0580-1.2";

std::vector<std::string> keys(const std::vector<PracticeRecommendation>& list)
{
    std::vector<std::string> result;
    for (const auto& r : list) result.push_back(r.knowledgeID);
    return result;
}

TEST(PracticePlanner, WithoutEvidenceTheFirstTargetIsRecommended)
{
    const auto result = PracticePlanner::recommendations(insightOf(unitOneMathsGoal()), now);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], (PracticeRecommendation{unitOneMathsGoal().id, "0580", first, "C1.1 · Types of number",
                                                 "尚未测评 · 拓展考试范围"}));
}

TEST(PracticePlanner, WeakestThenEarliestDueThenUnassessed)
{
    // 69.5 is weak and rounds half away from zero; 70 is not weak. The weakest is also the
    // earliest due, so the due review goes to the next due point.
    const auto insight = insightOf(unitOneMathsGoal(), {evidence(sets, 70, earlier), evidence(first, 69.5, earlier - 10)});
    const auto result = PracticePlanner::recommendations(insight, now);
    EXPECT_EQ(keys(result), (std::vector<std::string>{first, sets, third}));
    EXPECT_EQ(result[0].reason, "薄弱点 · 已测得分 70 / 100，做一道新题检查失分步骤");
    EXPECT_EQ(result[0].title, "T " + first);
    EXPECT_EQ(result[1].reason, "间隔复习到期 · 用一道独立新题重新检查");
    EXPECT_EQ(result[2].reason, "尚未测评 · 拓展考试范围");
}

TEST(PracticePlanner, TiesAndDueBoundaries)
{
    // Equal weakness keeps input order; a review due exactly now is due.
    auto result = PracticePlanner::recommendations(
        insightOf(unitOneMathsGoal(), {evidence(third, 40, later), evidence(first, 40, later), evidence(sets, 90, now)}), now);
    EXPECT_EQ(keys(result), (std::vector<std::string>{third, sets}));

    // The weakest is the only due point: no due recommendation.
    result = PracticePlanner::recommendations(insightOf(unitOneMathsGoal(), {evidence(first, 10, now)}), now);
    EXPECT_EQ(keys(result), (std::vector<std::string>{first, third}));

    // Everything assessed, nothing weak or due.
    result = PracticePlanner::recommendations(
        insightOf(unitOneMathsGoal(), {evidence(first, 80, later), evidence(third, 70, later), evidence(sets, 99, later)}), now);
    EXPECT_TRUE(result.empty());
}

std::vector<KnowledgePoint> unitOneTargets() { return unitOneMathsGoal().targets(); }

TEST(PracticePlanner, NextRotatesWithoutFallBack)
{
    // Candidates have counts 1, 1, 0: the catalogue pick is always "sets".
    const std::map<std::string, std::int64_t> counts{{first, 1}, {third, 1}};
    const std::vector<PointEvidence> weakOnly{evidence(third, 30, later)};
    const std::vector<PointEvidence> both{evidence(third, 30, later), evidence(first, 90, earlier)};
    struct Case {
        std::int64_t sequence;
        const std::vector<PointEvidence>* evidence;
        std::string expected;
    } cases[] = {
        {0, &both, third}, {3, &both, third}, {1, &both, first},  {4, &both, first},    {2, &both, sets},
        {5, &both, sets},  {-1, &both, sets}, {-3, &both, third}, {1, &weakOnly, sets},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PracticePlanner::next(unitOneTargets(), *c.evidence, c.sequence, counts, now).coverageKey(), c.expected)
            << c.sequence;
}

TEST(PracticePlanner, NextIgnoresEvidenceOutsideTheCandidates)
{
    const std::vector<PointEvidence> outside{evidence("0580-2.1:Extended:Content:1", 5, earlier), evidence(sets, 60, later)};
    EXPECT_EQ(PracticePlanner::next(unitOneTargets(), outside, 0, {}, now).coverageKey(), sets);

    testsupport::SequenceRandom random({1});
    EXPECT_EQ(PracticePlanner::next(unitOneTargets(), {}, 0, {}, now, random).coverageKey(), third); // random among three ties

    try {
        PracticePlanner::next({}, outside, 0, {}, now);
        ADD_FAILURE();
    } catch (const StudyError& e) {
        EXPECT_STREQ(e.what(), "所选范围没有对应层级的考点。");
    }
}

} // namespace
} // namespace learnkit
