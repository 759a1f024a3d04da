/*
 * Checks how past attempts become the practice counts that guide the choice of the next point.
 * Both counting methods read the generation record in an attempt's question snapshot and select
 * attempts by the same rules, but they differ in their keys. requirementCoverage counts under the
 * requirement or the listed ids, while coverage counts distinct ids and keeps only those of the
 * given points. The helpers build attempts that differ in just the fields the selection looks at.
 */
#include "learnkit/curriculum/knowledge_coverage.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

using Counts = std::map<std::string, std::int64_t>;

// Without a requirement id the question counts under its knowledge ids instead.
Question generated(std::string id, std::vector<std::string> knowledgeIDs, std::optional<std::string> requirementID = std::nullopt)
{
    Question q;
    q.id = std::move(id);
    GeneratedSpecification g;
    g.knowledgeIDs = std::move(knowledgeIDs);
    g.requirementID = std::move(requirementID);
    q.generated = g;
    return q;
}

// An answer by option: index 0 means that something was chosen, whereas -1 means no choice. The
// snapshot is a copy of the question, so later changes to it do not reach the attempt.
Attempt choiceAt(const Question& q, double date)
{
    Attempt a;
    a.questionID = q.id;
    a.selectedIndex = 0;
    a.date = Date(date);
    a.questionSnapshot = q;
    return a;
}

// Leaving the earned points empty makes this an answer still waiting for marking, which differs
// from one marked with 0.
Attempt writtenAt(const Question& q, double date, std::optional<double> earned)
{
    auto a = choiceAt(q, date);
    a.selectedIndex = -1;
    a.responseText = "answer";
    a.earnedPoints = earned;
    return a;
}

const std::vector<KnowledgePoint> points{{"p1", "0580", "1", "C1.1", "", {}, {}, {}, {}},
                                         {"p2", "0580", "1", "C1.2", "", {}, {}, {}, {}}};

TEST(KnowledgeCoverage, EmptyInputGivesNoCounts)
{
    EXPECT_TRUE(KnowledgeCatalog::requirementCoverage({}).empty());
    EXPECT_TRUE(KnowledgeCatalog::coverage({}, points).empty());
}

TEST(KnowledgeCoverage, CountsByRequirementOrByEveryKnowledgeID)
{
    const auto targeted = generated("t", {"p1"}, "p1:Core:Content:1");
    const auto doubled = generated("d", {"p1", "p1", "p2"});
    const auto outside = generated("o", {"p9"});
    const std::vector<Attempt> attempts{choiceAt(targeted, 1), choiceAt(doubled, 2), choiceAt(outside, 3)};
    // The targeted question counts only under its requirement, not under p1. The doubled one lists
    // p1 twice and adds 2, and p9 is kept because no list of points limits this method.
    EXPECT_EQ(KnowledgeCatalog::requirementCoverage(pointersTo(attempts)),
              (Counts{{"p1:Core:Content:1", 1}, {"p1", 2}, {"p2", 1}, {"p9", 1}}));
    // Here p1 gets one from the targeted question and one from the doubled one, where the
    // repetition is ignored.
    EXPECT_EQ(KnowledgeCatalog::coverage(pointersTo(attempts), points), (Counts{{"p1", 2}, {"p2", 1}}))
        << "point counts use each distinct id once, and only ids of the given points";
}

TEST(KnowledgeCoverage, SelectionOfCountedAttempts)
{
    // The attempts below share this question's id, so the cases with two attempts show which of
    // them stands for the question.
    const auto q = generated("q", {"p1"});
    auto voided = choiceAt(q, 1);
    voided.voidedAt = Date(2);
    auto unansweredSlot = writtenAt(q, 1, 0.0);
    unansweredSlot.gradingStatus = "unanswered";
    auto blank = choiceAt(q, 1);
    blank.selectedIndex = -1;
    auto drawing = blank;
    // A drawing counts as an answer by itself, without a choice or text.
    drawing.drawingPNG = json::Bytes{{1}};
    auto noSnapshot = choiceAt(q, 1);
    noSnapshot.questionSnapshot.reset();
    auto plainSnapshot = choiceAt(q, 1);
    plainSnapshot.questionSnapshot->generated.reset();

    // A question counts at most once, and its earliest real answer by date decides. In the case
    // with an unmarked earlier answer, the attempt dated 2 stands first in the list and is marked,
    // yet the one dated 1 decides and the count stays 0. Voided and unanswered attempts are passed
    // over before that choice is made.
    const struct {
        const char* what;
        std::vector<Attempt> attempts;
        std::int64_t counted;
    } cases[] = {
        {"a choice answer", {choiceAt(q, 1)}, 1},
        {"a marked written answer", {writtenAt(q, 1, 0.0)}, 1},
        {"an unmarked written answer", {writtenAt(q, 1, std::nullopt)}, 0},
        {"the earlier answer unmarked, the later marked", {writtenAt(q, 2, 3.0), writtenAt(q, 1, std::nullopt)}, 0},
        {"two answers to one question", {choiceAt(q, 1), choiceAt(q, 2)}, 1},
        {"a voided earlier answer does not hide a later one", {voided, choiceAt(q, 3)}, 1},
        {"an unanswered slot does not hide a later answer", {unansweredSlot, choiceAt(q, 3)}, 1},
        {"no answer at all", {blank}, 0},
        {"a drawing only", {drawing}, 1},
        {"no question snapshot", {noSnapshot}, 0},
        {"a snapshot without generation record", {plainSnapshot}, 0},
    };
    for (const auto& c : cases) {
        const auto counts = KnowledgeCatalog::requirementCoverage(pointersTo(c.attempts));
        // An absent key is read as 0, so the cases do not fix whether an uncounted point is left
        // out or stored as zero.
        EXPECT_EQ(counts.contains("p1") ? counts.at("p1") : 0, c.counted) << c.what;
        const auto byPoint = KnowledgeCatalog::coverage(pointersTo(c.attempts), points);
        EXPECT_EQ(byPoint.contains("p1") ? byPoint.at("p1") : 0, c.counted) << c.what;
    }
}

} // namespace
} // namespace learnkit
