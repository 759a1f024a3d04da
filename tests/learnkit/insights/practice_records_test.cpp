/*
 * Checks which attempts are kept when practice records are asked for by course and tier. The
 * filter reads the curriculum context in the question snapshot of each attempt, so the helpers
 * build attempts that differ in that context alone, apart from their ids. Those ids double as
 * labels for the expected results.
 */
#include "learnkit/insights/practice_records.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

Attempt attemptAt(std::string questionID, std::optional<CurriculumContext> context)
{
    auto question = testsupport::choiceQuestion(std::move(questionID), "c1");
    question.context = std::move(context);
    return Attempt::choice(Uuid::random(), question, 1, Date(780000000));
}

CurriculumContext context(std::string course, std::optional<CourseTier> tier, std::int64_t year = CambridgeCurriculum::examYear)
{
    CurriculumContext c(std::move(course), "2025\u20132027", tier, "1", "");
    // The constructor is not given an exam year, so it is set afterwards. The default is the
    // curriculum's own year, the one the filter keeps.
    c.examYear = year;
    return c;
}

TEST(PracticeRecords, KeepsOnlyTheCourseTierAndExamYearAsked)
{
    const std::vector<Attempt> attempts = {
        attemptAt("extended", context("0580", CourseTier::extended)),
        attemptAt("core", context("0580", CourseTier::core)),
        attemptAt("no tier", context("0580", std::nullopt)),
        attemptAt("other year", context("0580", CourseTier::extended, 2026)),
        attemptAt("other course", context("0610", std::nullopt)),
        attemptAt("bank question", std::nullopt),
    };
    struct Case {
        std::string course;
        std::optional<CourseTier> tier;
        std::vector<std::string> kept;
    };
    // No tier asked for means attempts without a tier, not attempts of any tier: 0580 then keeps
    // one of its four. In the same way 0610 with the core tier keeps nothing, as its attempt has
    // no tier.
    const Case cases[] = {
        {"0580", CourseTier::extended, {"extended"}}, {"0580", CourseTier::core, {"core"}}, {"0580", std::nullopt, {"no tier"}},
        {"0610", std::nullopt, {"other course"}},     {"0610", CourseTier::core, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> kept;
        for (const auto* attempt : PracticeRecords::attempts(pointersTo(attempts), c.course, c.tier))
            kept.push_back(attempt->questionID);
        EXPECT_EQ(kept, c.kept) << c.course << (c.tier ? " tiered" : "");
    }
    // The same attempt was kept above with its snapshot. Without one there is no context to match,
    // so it is left out.
    Attempt withoutSnapshot = attempts[0];
    withoutSnapshot.questionSnapshot.reset();
    EXPECT_TRUE(PracticeRecords::attempts({&withoutSnapshot}, "0580", CourseTier::extended).empty());
}

} // namespace
} // namespace learnkit
