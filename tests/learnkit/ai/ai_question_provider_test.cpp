/*
 * Checks how questions are drawn from an engine one at a time: the provider picks a knowledge
 * point in the requested units, passes along the ids to avoid, and accepts or refuses the result.
 * A scripted engine plays the model; a test fills its list of questions first and afterwards reads
 * the calls it recorded. The engine is shared, so the test can still inspect it after handing it
 * to the provider.
 */
#include "learnkit/ai/ai_question_provider.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

// Writes the scripted questions in turn and records what it was asked.
class ScriptedEngine : public StudyAIEngine {
public:
    struct Call {
        std::string pointID;
        CourseTier tier;
        std::set<std::string> avoiding;
    };

    Question generate(const KnowledgePoint& point, CourseTier tier, const std::optional<ExamSlot>& slot,
                      const std::optional<PaperBlueprint>& paper, const std::vector<Stimulus>& shared,
                      const std::set<std::string>& avoiding, std::stop_token) override
    {
        // The provider asks for stand-alone questions, without a slot, paper or shared material.
        EXPECT_FALSE(slot || paper || !shared.empty());
        // Recorded before the script is checked, so a call that ends in an error is counted too.
        calls.push_back({point.coverageKey(), tier, avoiding});
        if (questions.empty()) throw StudyError::service("no more");
        auto q = questions.front();
        questions.erase(questions.begin());
        return q;
    }
    using StudyAIEngine::paper;
    // Overriding one paper function hides the base class's other overloads, which the using
    // declaration brings back.
    ExamPaper paper(const PaperBlueprint&, CourseTier, const Progress&, std::stop_token) override
    {
        throw std::logic_error("unused");
    }
    AIGrade grade(const Question&, const std::string&, const std::optional<ModelImage>&, const std::vector<Stimulus>&,
                  std::stop_token) override
    {
        throw std::logic_error("unused");
    }
    void testConnection(std::stop_token) override {}

    std::vector<Question> questions;
    std::vector<Call> calls;
};

// The chapter ends in the unit, so the default belongs to point p1, in unit 1 of course 0580.
Question questionIn(std::string id, std::string chapter = "cambridge-2027-0580-1")
{
    auto q = testsupport::generatedQuestion();
    q.id = std::move(id);
    q.chapterID = std::move(chapter);
    return q;
}

KnowledgePoint pointOf(std::string id, std::string unit)
{
    KnowledgePoint p;
    p.id = std::move(id);
    p.courseCode = "0580";
    p.unitID = std::move(unit);
    return p;
}

class AIQuestionProviderTest : public ::testing::Test {
protected:
    AIQuestionProvider provider(std::map<std::string, std::int64_t> counts = {}, std::set<std::string> used = {"old"})
    {
        return AIQuestionProvider(engine, {pointOf("p1", "1"), pointOf("p2", "2")}, CourseTier::extended, std::move(counts), {},
                                  std::move(used));
    }
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    const std::set<std::string> unitOne{"cambridge-2027-0580-1"};
};

TEST_F(AIQuestionProviderTest, ServedQuestionsAreRecordedAndNeverRepeated)
{
    engine->questions = {questionIn("a"), questionIn("b")};
    auto source = provider();
    EXPECT_EQ(source.next(unitOne, std::string("shown"), {"voided"}, {}).id, "a");
    EXPECT_EQ(engine->calls.at(0).pointID, "p1");
    EXPECT_EQ(engine->calls.at(0).tier, CourseTier::extended);
    EXPECT_EQ(engine->calls.at(0).avoiding, (std::set<std::string>{"old", "shown", "voided"}));
    EXPECT_EQ(source.sequence(), 1);
    EXPECT_EQ(source.counts(), (std::map<std::string, std::int64_t>{{"p1", 1}}));

    EXPECT_EQ(source.next(unitOne, std::nullopt, {}).id, "b");
    // The served a has joined the used ids, while shown and voided applied to the first call only.
    EXPECT_EQ(engine->calls.at(1).avoiding, (std::set<std::string>{"a", "old"}));
    EXPECT_EQ(source.sequence(), 2);
}

TEST_F(AIQuestionProviderTest, RefusedOrFailedQuestionsChangeNothing)
{
    // The first question is from unit 2 though unit 1 was asked for, and the second has a used id;
    // both are refused with the same message. The third call finds the script empty, and the
    // engine's own error passes through.
    engine->questions = {questionIn("x", "cambridge-2027-0580-2"), questionIn("old")};
    auto source = provider();
    for (int i = 0; i < 3; ++i) {
        try {
            source.next(unitOne, std::nullopt, {});
            FAIL();
        } catch (const StudyError& e) {
            EXPECT_EQ(e.message(), i < 2 ? "模型重复了已使用或已作废的题目。" : "no more");
        }
    }
    EXPECT_EQ(source.sequence(), 0);
    EXPECT_TRUE(source.counts().empty());

    try {
        source.next({"cambridge-2027-0580-9"}, std::nullopt, {});
        FAIL();
    } catch (const StudyError& e) {
        EXPECT_EQ(e.message(), "所选范围没有对应层级的考点。");
    }
    EXPECT_EQ(engine->calls.size(), 3U); // no request without a point
}

TEST_F(AIQuestionProviderTest, EvidenceOnlyRaisesCounts)
{
    auto source = provider({{"p1", 2}});
    PointEvidence more, fewer, elsewhere;
    more.id = "p1";
    more.independentCount = 5;
    elsewhere.id = "p9";
    elsewhere.independentCount = 1;
    source.updateEvidence({more, elsewhere});
    // p9 is kept although it is not one of the provider's points, and p1 rises from 2 to 5; the
    // later count of 1 leaves it at 5.
    EXPECT_EQ(source.counts(), (std::map<std::string, std::int64_t>{{"p1", 5}, {"p9", 1}}));
    fewer.id = "p1";
    fewer.independentCount = 1;
    source.updateEvidence({fewer});
    EXPECT_EQ(source.counts().at("p1"), 5);
}

} // namespace
} // namespace learnkit
