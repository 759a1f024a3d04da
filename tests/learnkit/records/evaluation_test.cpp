/*
 * Checks how Evaluation::calculate turns a list of attempts and a set of selected chapters into
 * percentages, counts and coverage. Voided attempts and those from other chapters drop out first,
 * and then the earliest remaining attempt at a question stands for it. If that one still waits for
 * marks, later marks do not replace it. The two helpers build graded and pending attempts that
 * carry just the fields the scoring needs.
 */
#include "learnkit/records/evaluation.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

// The index 0 makes this an answered choice, so its score follows from points and correct alone.
Attempt choice(std::string question, std::string chapter, double points, bool correct, double date)
{
    Attempt a;
    a.questionID = std::move(question);
    a.chapterID = std::move(chapter);
    a.selectedIndex = 0;
    a.points = points;
    a.correct = correct;
    a.date = Date(date);
    return a;
}

// An empty earned value gives an attempt that is still waiting for marks; a number gives a marked
// one. The index -1 says that no option was picked.
Attempt written(std::string question, std::string chapter, double points, std::optional<double> earned, double date)
{
    auto a = choice(std::move(question), std::move(chapter), points, false, date);
    a.selectedIndex = -1;
    a.responseText = "answer";
    a.earnedPoints = earned;
    return a;
}

TEST(Evaluation, NothingToScore)
{
    // One pair has chapters but no attempts, the other an attempt but no chapters. In the second
    // the attempt belongs to no selected chapter, and coverage is 0 even though there is no
    // chapter to divide by.
    for (const auto& [attempts, chapters] :
         {std::pair{std::vector<Attempt>{}, std::set<std::string>{"c1", "c2"}},
          std::pair{std::vector<Attempt>{choice("q", "c1", 1, true, 1)}, std::set<std::string>{}}}) {
        const auto e = Evaluation::calculate(attempts, chapters);
        EXPECT_FALSE(e.percentage);
        EXPECT_EQ(e.answered, 0);
        EXPECT_EQ(e.totalAttempts, 0);
        EXPECT_EQ(e.pendingAttempts, 0);
        EXPECT_EQ(e.coveredChapters, 0);
        EXPECT_EQ(e.selectedChapters, static_cast<std::int64_t>(chapters.size()));
        EXPECT_TRUE(e.byChapter.empty());
        EXPECT_EQ(e.coverage(), 0);
    }
}

TEST(Evaluation, OnlyTheEarliestAttemptAtAQuestionCounts)
{
    // Given out of date order: the later right answer must not replace the earlier wrong one.
    const auto e = Evaluation::calculate({choice("q", "c1", 2, true, 20), choice("q", "c1", 2, false, 10)}, {"c1"});
    // Both attempts are in the total, but they concern one question, so one is answered.
    EXPECT_EQ(e.answered, 1);
    EXPECT_EQ(e.totalAttempts, 2);
    EXPECT_EQ(e.percentage, 0);
}

TEST(Evaluation, EqualDatesKeepTheGivenOrder)
{
    // Ties are settled by position in the list: the right answer comes first and gives 100. An
    // ordering that did not keep equal dates in place could give 0.
    const auto e = Evaluation::calculate({choice("q", "c1", 1, true, 5), choice("q", "c1", 1, false, 5)}, {"c1"});
    EXPECT_EQ(e.percentage, 100);
}

TEST(Evaluation, PendingFirstAttemptBlocksLaterMarks)
{
    // The unmarked attempt is the earlier one, so the 4 marks of the later attempt give no
    // percentage.
    const auto e = Evaluation::calculate({written("w", "c1", 4, std::nullopt, 1), written("w", "c1", 4, 4, 2)}, {"c1"});
    EXPECT_EQ(e.answered, 0);
    EXPECT_EQ(e.pendingAttempts, 1);
    EXPECT_EQ(e.totalAttempts, 1);
    EXPECT_FALSE(e.percentage);
    EXPECT_TRUE(e.byChapter.empty()) << "a chapter with only pending work is not covered";
    EXPECT_EQ(e.coveredChapters, 0);
}

TEST(Evaluation, VoidedAndOtherChaptersCountNowhere)
{
    // Both voided attempts are dated 0, before the valid one at 2. Were they counted, the first
    // would show up as pending and the second would pull the percentage down to 0.
    auto voided = written("v", "c1", 2, std::nullopt, 0);
    voided.voidedAt = Date(1);
    auto voidedChoice = choice("q", "c1", 5, false, 0);
    voidedChoice.voidedAt = Date(1);
    const auto e
        = Evaluation::calculate({voided, voidedChoice, choice("q", "c1", 5, true, 2), choice("x", "other", 5, false, 0)}, {"c1"});
    EXPECT_EQ(e.pendingAttempts, 0);
    EXPECT_EQ(e.totalAttempts, 1);
    EXPECT_EQ(e.answered, 1);
    EXPECT_EQ(e.percentage, 100) << "a voided earlier attempt does not hide the later one";
}

TEST(Evaluation, ScoresPerChapterAndOverall)
{
    // Chapter c1 earns 2 of 5 points and c2 earns 5 of 5. The question in c3 counts as answered
    // but has no points to divide by, and c4 has no attempt, so 2 of 4 chapters are covered.
    // Overall it is 7 of 10 points, which is 70.
    const auto e = Evaluation::calculate({choice("q1", "c1", 2, true, 1), choice("q2", "c1", 3, false, 2),
                                          written("w", "c2", 5, 5, 3), choice("z", "c3", 0, true, 4)},
                                         {"c1", "c2", "c3", "c4"});
    EXPECT_EQ(e.byChapter.at("c1"), 40);
    EXPECT_EQ(e.byChapter.at("c2"), 100);
    EXPECT_FALSE(e.byChapter.contains("c3")) << "zero points give no score";
    EXPECT_EQ(e.coveredChapters, 2);
    EXPECT_EQ(e.selectedChapters, 4);
    EXPECT_EQ(e.coverage(), 0.5);
    EXPECT_EQ(e.answered, 4);
    EXPECT_EQ(e.percentage, 70);
}

TEST(Evaluation, EarnedPointsAreNotClamped)
{
    // 3 points earned out of 2 give 150; the calculation does not cut the result at 100.
    const auto e = Evaluation::calculate({written("w", "c1", 2, 3, 1)}, {"c1"});
    EXPECT_EQ(e.percentage, 150);
}

} // namespace
} // namespace learnkit
