/*
 * Checks three ways of serving questions: the retry loop inherited from QuestionProvider, the demo
 * provider that composes exercises from random numbers, and the bank provider that picks stored
 * ones. Tests that need a known question script the random words through SequenceRandom, so the
 * order in which a provider draws is part of what they pin down. Helpers run a call and turn its
 * result into text, either the question id or the error message, which lets one table hold
 * successes and refusals side by side.
 */
#include "learnkit/curriculum/bank_source.hpp"
#include "learnkit/curriculum/demo_source.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/question_fixtures.hpp"
#include "support/sequence_random.hpp"
#include "support/study_outcome.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace learnkit {
namespace {

using testsupport::SequenceRandom;

// Serves a fixed cycle of question ids and counts how often it was asked.
class ScriptedProvider final : public QuestionProvider {
public:
    explicit ScriptedProvider(std::vector<std::string> ids) : ids_(std::move(ids)) {}
    using QuestionProvider::next;
    // The inherited four-argument form calls this one for each attempt. The arguments are ignored,
    // so the script alone decides which id comes next.
    Question next(const std::set<std::string>&, const std::optional<std::string>&, std::stop_token) const override
    {
        // Thrown before the counter moves, so an empty script reports 0 calls. It also keeps the
        // modulo below from dividing by zero.
        if (ids_.empty()) throw StudyError::invalidBank("source failure");
        return testsupport::choiceQuestion(ids_[calls++ % ids_.size()]);
    }
    // Mutable because next is const but still has to advance the cycle.
    mutable std::size_t calls = 0;

private:
    std::vector<std::string> ids_;
};

TEST(QuestionProviderDefault, AsksAgainUntilAQuestionIsNotRejectedAtMost64Times)
{
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        std::set<std::string> rejecting;
        std::size_t calls;
        std::string result; // question id or failure message
    };
    // With 63 rejected ids in front, "b" sits at index 63, which the 64th call reads, so this case
    // lies exactly on the limit.
    auto lastDiffers = std::vector<std::string>(63, "a");
    lastDiffers.push_back("b");
    const Case cases[] = {
        {"nothing rejected: one call", {"a", "b"}, {}, 1, "a"},
        {"rejected ones skipped", {"a", "a", "a", "b"}, {"a"}, 4, "b"},
        {"64th call still accepted", lastDiffers, {"a"}, 64, "b"},
        {"all rejected", {"a", "b"}, {"a", "b"}, 64, "没有取得未作废的新题，请管理员检查所选章节题库。"},
        {"source failure passed on", {}, {"a"}, 0, "source failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new provider for each case starts both the cycle and the call count at 0.
        const ScriptedProvider provider(c.ids);
        EXPECT_EQ(testsupport::questionIDOrFailure([&] { return provider.next({"c1"}, std::nullopt, c.rejecting, {}); }),
                  c.result);
        EXPECT_EQ(provider.calls, c.calls);
    }
}

// Fixed draws for one demo question: chapter choice, a - 2, b - 2, then any further words.
SequenceRandom demoDraws(std::uint64_t a, std::uint64_t b, std::vector<std::uint64_t> more = {})
{
    // With a = 7 and b = 3 the words begin 0, 5, 1. Both arguments must be at least 2, since the
    // subtraction is unsigned and would wrap round to a huge draw.
    std::vector<std::uint64_t> words{0, a - 2, b - 2};
    words.insert(words.end(), more.begin(), more.end());
    words.insert(words.end(), {0, 0, 0}); // shuffle
    return SequenceRandom(words);
}

TEST(DemoQuestionProvider, ComposesEachChapterFromItsDraws)
{
    struct Case {
        std::string chapter;
        std::uint64_t a, b;
        std::vector<std::uint64_t> more; // protons - 1, neutrons - 1
        std::string prompt, explanation, id;
        std::vector<std::string> options; // the answer first
    };
    // In these rows the wrong options are the answer plus 1, the answer plus b + 2, and the answer
    // minus 1: for 21 with b = 3 they are 22, 26 and 20. The atoms row also draws a and b before
    // its own two words, and b still shapes its options: 14 + 5 + 2 = 21.
    const Case cases[] = {
        {"math-algebra",
         7,
         3,
         {},
         "解方程：7x + 3 = 24。x 的值是多少？",
         "两边先减去 3，再除以 7，得到 x = 3。",
         "demo-v1-math-algebra-7-3",
         {"3", "4", "8", "2"}},
        {"math-geometry",
         7,
         3,
         {},
         "一个长方形的长为 7 cm，宽为 3 cm。它的面积是多少 cm²？",
         "长方形面积 = 长 × 宽 = 7 × 3 = 21 cm²。",
         "demo-v1-math-geometry-7-3",
         {"21", "22", "26", "20"}},
        {"physics-motion",
         7,
         3,
         {},
         "物体在 3 秒内匀速移动 21 米。速度是多少 m/s？",
         "速度 v = 路程 / 时间 = 21 / 3 = 7 m/s。",
         "demo-v1-physics-motion-7-3",
         {"7", "8", "12", "6"}},
        {"physics-electricity",
         30,
         15,
         {},
         "电阻为 15 Ω，电压为 450 V。通过电阻的电流是多少 A？",
         "欧姆定律 I = V / R = 450 / 15 = 30 A。",
         "demo-v1-physics-electricity-30-15",
         {"30", "31", "47", "29"}},
        {"chemistry-atoms",
         2,
         5,
         {5, 7},
         "某原子有 6 个质子和 8 个中子。质量数是多少？",
         "质量数 = 质子数 + 中子数 = 6 + 8 = 14。",
         "demo-v1-chemistry-atoms-6-8",
         {"14", "15", "21", "13"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        auto random = demoDraws(c.a, c.b, c.more);
        const auto q = DemoQuestionProvider(random).next({c.chapter}, std::nullopt, {});
        EXPECT_EQ(q.id, c.id);
        EXPECT_EQ(q.chapterID, c.chapter);
        EXPECT_EQ(q.prompt, c.prompt);
        EXPECT_EQ(q.explanation, c.explanation);
        EXPECT_EQ(q.points, 1);
        // Fatal on failure, because the next line uses correctIndex as an array index.
        ASSERT_EQ(q.correctIndex >= 0 && q.correctIndex < 4, true);
        EXPECT_EQ(q.options[static_cast<std::size_t>(q.correctIndex)], c.options.front());
        EXPECT_TRUE(std::ranges::is_permutation(q.options, c.options));
        EXPECT_FALSE(q.response || q.context || q.generated);
        EXPECT_TRUE(q.validResponse());
    }
}

TEST(DemoQuestionProvider, ShufflesOptionsAndTracksTheAnswer)
{
    std::set<std::int64_t> positions;
    // The loops run through 4 × 3 × 2 = 24 shuffles of one question. Its draws 5 and 1 give a = 7
    // and b = 3, so the answer text stays "3" wherever it lands.
    for (std::uint64_t j4 = 0; j4 < 4; ++j4)
        for (std::uint64_t j3 = 0; j3 < 3; ++j3)
            for (std::uint64_t j2 = 0; j2 < 2; ++j2) {
                SequenceRandom random({0, 5, 1, j4, j3, j2});
                const auto q = DemoQuestionProvider(random).next({"math-algebra"}, std::nullopt, {});
                EXPECT_EQ(q.options[static_cast<std::size_t>(q.correctIndex)], "3");
                positions.insert(q.correctIndex);
            }
    EXPECT_EQ(positions.size(), 4u);
}

TEST(DemoQuestionProvider, ServesOnlySelectedDemoChapters)
{
    // No scripted random source is passed here, so the call is repeated to give a wrong chapter
    // several chances to show up.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(DemoQuestionProvider().next({"physics-motion", "cambridge-2027-0580-1"}, std::nullopt, {}).chapterID,
                  "physics-motion");
    // Ids are matched with their case, so "Math-Algebra" selects nothing and ends in the same
    // refusal as an empty set.
    for (const std::set<std::string>& chapters :
         {std::set<std::string>{"cambridge-2027-0580-1", "Math-Algebra"}, std::set<std::string>{}})
        EXPECT_EQ(testsupport::studyFailure([&] { DemoQuestionProvider().next(chapters, std::nullopt, {}); }), "请先选择章节。");
}

TEST(DemoQuestionProvider, GivesUpAfter64RejectedDraws)
{
    // The rejected id is the one these draws compose. The test relies on later attempts composing
    // 7 and 3 again, since any other pair would be accepted and returned.
    auto random = demoDraws(7, 3);
    const DemoQuestionProvider provider(random);
    EXPECT_EQ(testsupport::studyFailure([&] { provider.next({"math-algebra"}, std::nullopt, {"demo-v1-math-algebra-7-3"}, {}); }),
              "没有取得未作废的新题，请管理员检查所选章节题库。");
}

TEST(BankQuestionProvider, ChoosesAmongSelectedUnrejectedQuestions)
{
    QuestionBank bank;
    bank.chapters = {{"c1", "数学", "代数"}, {"c2", "数学", "几何"}};
    bank.questions = {testsupport::choiceQuestion("q1", "c1"), testsupport::choiceQuestion("q2", "c1"),
                      testsupport::choiceQuestion("q3", "c2")};
    // Gives q3 content of its own, so the equality check below notices a provider that rebuilds or
    // trims the question.
    bank.questions[2].explanation = "kept unchanged";
    const std::string none = "所选章节没有未作废的可用题目，请管理员补充题库或结束本次会话。";
    struct Case {
        const char* name;
        std::set<std::string> chapters;
        std::optional<std::string> excluding;
        std::set<std::string> rejecting;
        std::uint64_t draw;
        std::string result;
    };
    // The draw indexes the eligible questions in bank order, so draw 2 over c1 and c2 gives q3.
    // Excluding is a preference: q1 comes back once q2 is rejected. Rejecting is absolute, and an
    // excluded question outside the selected chapters, like q3 for c1, is not brought in to fill
    // the gap.
    const Case cases[] = {
        {"bank order, first", {"c1", "c2"}, std::nullopt, {}, 0, "q1"},
        {"bank order, last", {"c1", "c2"}, std::nullopt, {}, 2, "q3"},
        {"other chapters left out", {"c2", "c9"}, std::nullopt, {}, 0, "q3"},
        {"excluded avoided", {"c1"}, "q1", {}, 0, "q2"},
        {"excluded when alone", {"c1"}, "q1", {"q2"}, 0, "q1"},
        {"rejected never", {"c1", "c2"}, std::nullopt, {"q1"}, 0, "q2"},
        {"all rejected", {"c1"}, "q3", {"q1", "q2"}, 0, none},
        {"no chapters", {}, std::nullopt, {}, 0, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the random source and provider afresh on each call, so both overloads are
        // compared from the same first draw.
        const auto serve = [&](bool withRejecting) -> std::string {
            SequenceRandom random({c.draw});
            const BankQuestionProvider provider(bank, random);
            return testsupport::questionIDOrFailure([&] {
                const auto q = withRejecting ? provider.next(c.chapters, c.excluding, c.rejecting, {})
                                             : provider.next(c.chapters, c.excluding, {});
                EXPECT_EQ(q, *std::ranges::find(bank.questions, q.id, &Question::id)); // returned unchanged
                return q;
            });
        };
        EXPECT_EQ(serve(true), c.result);
        // The shorter overload knows nothing of rejected ids, so it can only be expected to agree
        // when there are none.
        if (c.rejecting.empty()) {
            EXPECT_EQ(serve(false), c.result);
        }
    }
}

} // namespace
} // namespace learnkit
