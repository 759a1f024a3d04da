/*
 * Report counts turn into short facts with ids, and a narrative of paragraphs may then cite those
 * facts by id. The tests follow that path: StudyReport::facts() builds the facts, validated()
 * accepts a narrative or throws a StudyError, and rendered() joins the text of a cited fact with
 * its suggestion. Fact wording is compared letter for letter, so a change of phrasing has to be
 * made here too. Decoding from JSON is held apart from validation and fails with its own error
 * type.
 */
#include "learnkit/records/report_narrative.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/report_fixtures.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

using testsupport::evidence;
using testsupport::insightOf;
using testsupport::unitOneMathsGoal;

std::vector<std::string> ids(const std::vector<ReportFact>& facts)
{
    std::vector<std::string> result;
    for (const auto& f : facts) result.push_back(f.id);
    return result;
}

TEST(ReportFacts, ActivityFactAlone)
{
    StudyReport report;
    // Corrections are part of the submitted count, so the fact reports 12 - 3 = 9 independent
    // answers.
    report.submitted = 12;
    report.corrections = 3;
    report.graded = 10;
    report.pending = 2;
    report.courses = {{insightOf(unitOneMathsGoal()), 0, 0, 0, std::nullopt, 0, std::vector<PointProgress>{}}};
    report.courses[0].insight.score = 90; // no answers in the period: no course fact all the same
    const auto facts = report.facts();
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].id, "activity");
    EXPECT_EQ(facts[0].text, "完成 9 道独立作答、3 次订正；已批改 10 道，待批改 2 道。");
}

// Daily goal facts come before course facts, and both keep the order in which the report holds
// them. Course facts use the bare course code as id, so two courses with one code give two facts
// with the same id.
TEST(ReportFacts, DailyGoalAndCourseFactsInStoredOrder)
{
    StudyReport report;
    report.submitted = 4;
    // The numbers are the target, the new questions done and the days on target: 20, 25 and 1
    // appear in that order in the first daily goal fact.
    report.dailyCourseProgress = std::vector<DailyCourseProgress>{{"0580", 20, 25, 1}, {"9999", 30, 0, 0}};
    auto scored = insightOf(unitOneMathsGoal(), {evidence("0580-1.2", 72.26, Date(0))});
    scored.score = 72.25; // exactly representable: printf takes the half to the even digit
    // Without evidence there is no score, so the fact must print words in place of a number and
    // still show coverage as 0 / 3.
    auto unscored = insightOf(unitOneMathsGoal());
    unscored.goal.courseCode = "0580";
    report.courses = {{scored, 3, 3, 0, 72, 1, std::vector<PointProgress>{}}, {unscored, 1, 0, 1, std::nullopt, 0, {}}};

    const auto facts = report.facts();
    EXPECT_EQ(ids(facts), (std::vector<std::string>{"activity", "daily-goal-0580", "daily-goal-9999", "0580", "0580"}));
    EXPECT_EQ(facts[1].text,
              "数学：每日目标 20 道；本期独立新题 25 道，达到本科每日目标的日期共 1 天。各科分别达标，不以其他科题数抵扣。");
    // A code without a known subject name stands for itself. The seven bytes are four digits plus
    // the full-width colon, which takes three bytes in UTF-8.
    EXPECT_EQ(facts[2].text.substr(0, 7), "9999：");
    EXPECT_EQ(facts[3].text, "数学：已测范围得分 72.2 / 100，覆盖 1 / 3 个考点；本期新增 1 个已测考点。");
    EXPECT_EQ(facts[4].text, "数学：已测范围得分 尚未测评，覆盖 0 / 3 个考点；本期新增 0 个已测考点。");

    // Just above the half, 72.26 rounds up to 72.3, which shows that 72.2 above came from the tie
    // and not from cutting off digits.
    report.courses[0].insight.score = 72.26;
    EXPECT_NE(report.facts()[3].text.find("72.3 / 100"), std::string::npos);
}

// These ids are the ones a narrative may cite in the tests below; the one-letter texts make the
// rendered output easy to compare.
std::vector<ReportFact> threeFacts() { return {{"activity", "A。"}, {"0580", "B。"}, {"daily-goal-0580", "C。"}}; }

ReportNarrative narrative(std::vector<NarrativeParagraph> paragraphs) { return {std::move(paragraphs)}; }

TEST(ReportNarrativeCheck, RefusesEveryBrokenRuleWithOneMessage)
{
    // The combining accent belongs to the e before it. A limit counted in code points would see
    // 399 + 2 = 401 and refuse a text that has to pass.
    const std::string fourHundred = std::string(399, 'a') + "e\u0301"; // 400 user-perceived characters, 402 code points
    // Digits of several scripts are refused, as are the percent sign and words for rising or
    // falling, so figures and trends stay in the facts. The numeral 三 in the first case is an
    // ordinary Chinese character and passes.
    struct Case {
        const char* name;
        ReportNarrative narrative;
        bool passes;
    } cases[] = {
        {"three distinct known facts",
         narrative({{"activity", "继续保持"}, {"0580", "多做新题"}, {"daily-goal-0580", "三天后复习"}}), true},
        {"400 characters", narrative({{"activity", fourHundred}}), true},
        {"no paragraph", narrative({}), false},
        {"four paragraphs", narrative({{"activity", "a"}, {"0580", "b"}, {"daily-goal-0580", "c"}, {"x", "d"}}), false},
        {"same fact twice", narrative({{"activity", "a"}, {"activity", "b"}}), false},
        {"unknown fact", narrative({{"0455", "a"}}), false},
        {"blank", narrative({{"activity", " \n\u3000"}}), false},
        {"401 characters", narrative({{"activity", fourHundred + "b"}}), false},
        {"ASCII digit", narrative({{"activity", "做5道题"}}), false},
        {"full-width digit", narrative({{"activity", "做５道题"}}), false},
        {"Arabic-Indic digit", narrative({{"activity", "\u0665"}}), false},
        {"percent", narrative({{"activity", "百分之%"}}), false},
        {"rise", narrative({{"activity", "成绩提高了"}}), false},
        {"fall", narrative({{"activity", "成绩下降了"}}), false},
    };
    for (const auto& c : cases) {
        if (c.passes) {
            EXPECT_EQ(c.narrative.validated(threeFacts()), c.narrative) << c.name;
            continue;
        }
        // A refusal must arrive as a StudyError; if the call returns, the next line records the
        // failure under the case name.
        try {
            c.narrative.validated(threeFacts());
            ADD_FAILURE() << c.name;
        } catch (const StudyError& e) {
            EXPECT_EQ(e.kind(), StudyError::Kind::service) << c.name;
            EXPECT_STREQ(e.what(), "报告建议未通过事实引用校验，保留本地报告。") << c.name;
        }
    }
    // With no facts on offer, a paragraph has nothing it could cite, so even a harmless one is
    // refused.
    EXPECT_THROW(narrative({{"activity", "a"}}).validated({}), StudyError);
}

TEST(ReportNarrativeCheck, RendersCitedFactsAndSkipsUnknownOnes)
{
    // Output follows the order of the paragraphs, not of the facts. The unknown id in the middle
    // disappears together with its suggestion and leaves no extra blank line.
    const auto n = narrative({{"0580", "多做新题"}, {"gone", "x"}, {"activity", "继续"}});
    EXPECT_EQ(n.rendered(threeFacts()), "B。\n多做新题\n\nA。\n继续");
    EXPECT_EQ(narrative({{"gone", "x"}}).rendered(threeFacts()), "");
}

TEST(ReportNarrativeCheck, JsonNeedsEveryKeyAsAString)
{
    // Unknown keys such as "extra" are ignored, while a missing key or a number in place of a
    // string stops the decoding.
    const auto n = json::decode<ReportNarrative>(R"({"paragraphs":[{"factID":"activity","suggestion":"继续","extra":1}]})");
    EXPECT_EQ(n, narrative({{"activity", "继续"}}));
    EXPECT_THROW(json::decode<ReportNarrative>(R"({"paragraphs":[{"factID":"activity"}]})"), json::Error);
    EXPECT_THROW(json::decode<ReportNarrative>(R"({"paragraphs":[{"factID":7,"suggestion":"a"}]})"), json::Error);
    EXPECT_THROW(json::decode<ReportNarrative>(R"({})"), json::Error);
}

} // namespace
} // namespace learnkit
