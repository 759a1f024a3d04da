#include "learnkit/ai/model_call.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/model_engine_fixture.hpp"

#include <gtest/gtest.h>

#include <future>

namespace learnkit {
namespace {

using testsupport::FakeModelService;

class AIEngineTest : public ::testing::Test, protected testsupport::ModelEngineFixture {};

TEST_F(AIEngineTest, ConnectionTestWantsOkTrueAndOnlyBooleans)
{
    const std::pair<std::string, bool> cases[] = {
        {R"({"ok":true})", true},    {R"({"ok":true,"extra":false})", true},
        {R"({"ok":false})", false},  {R"({"OK":true})", false},
        {R"({"ok":"true"})", false}, {R"({"ok":true,"note":"x"})", false},
    };
    auto c = configuration();
    c.reviewerModel = "judge";
    for (const auto& [reply, passes] : cases) {
        service.enqueue(FakeModelService::content(reply));
        try {
            engine(c).testConnection({});
            EXPECT_TRUE(passes) << reply;
        } catch (const StudyError& e) {
            EXPECT_FALSE(passes) << reply;
            EXPECT_EQ(e.message(), "模型未通过 JSON 连接测试。");
        }
        const auto request = service.lastRequest();
        EXPECT_EQ(request.systemText(), "Return JSON only.");
        EXPECT_EQ(request.userText(), R"(Return exactly {"ok":true})");
        EXPECT_EQ(request.model(), "author-m");
        EXPECT_EQ(request.json()["response_format"]["json_schema"]["name"], "connection");
    }
}

TEST_F(AIEngineTest, ConnectionTestPassesTransportErrorsUnwrapped)
{
    FakeModelService::Reply refused;
    refused.status = 401;
    service.enqueue(refused);
    try {
        engine().testConnection({});
        FAIL();
    } catch (const StudyError& e) {
        EXPECT_EQ(e.message(), "模型服务请求失败（401），请检查地址、密钥、模型或服务限额。");
    }
}

TEST_F(AIEngineTest, ExplanationSendsOnlyTheFactsAndChecksTheCitations)
{
    const StudyReport report;
    const auto facts = report.facts();
    ASSERT_FALSE(facts.empty());
    const std::string good = R"({"paragraphs":[{"factID":")" + facts[0].id + R"(","suggestion":"每天先复习错题。"}]})";
    service.enqueue({good, R"({"paragraphs":[{"factID":"nowhere","suggestion":"继续加油。"}]})", R"({"paragraphs":{}})"});

    const auto narrative = engine().explain(report, {});
    EXPECT_EQ(narrative.paragraphs.at(0).suggestion, "每天先复习错题。");
    const auto request = service.lastRequest();
    EXPECT_EQ(
        request.userText(),
        "事实数据：" + json::encode(facts)
            + R"(。返回 {"paragraphs":[{"factID":"提供的事实 ID","suggestion":"建议"}]}。事实陈述由程序显示，你只补充建议。)");
    EXPECT_EQ(request.systemText(), "你是一位鼓励学生的学习教练。仅根据提供的已核验事实给出中文行动建议。不要生成、修改或预测成绩"
                                    "，不要声称相较历史进步或下降。每段引用一个真实 factID，suggestion "
                                    "只写具体、温和、可完成的学习建议，不重复统计数字、日期或等级，不包含任何数字。不要施压、比较"
                                    "其他学生或推断作弊。最多三段。输出严格 JSON。");
    EXPECT_EQ(request.model(), "author-m");

    try {
        engine().explain(report, {});
        FAIL();
    } catch (const StudyError& e) {
        EXPECT_EQ(e.message(), "报告建议未通过事实引用校验，保留本地报告。");
    }
    EXPECT_THROW(engine().explain(report, {}), json::Error);
    EXPECT_EQ(service.requestCount(), 3U); // never retried
}

TEST_F(AIEngineTest, ExplanationTransportFailuresAreMarkedAndStopsBecomeCancellations)
{
    FakeModelService::Reply refused;
    refused.status = 500;
    service.enqueue(refused);
    EXPECT_THROW(engine().explain(StudyReport{}, {}), TransportFailure);

    service.hold();
    service.enqueue(FakeModelService::content(R"({"paragraphs":[]})"));
    std::stop_source stop;
    auto running = std::async(std::launch::async, [&] { return engine().explain(StudyReport{}, stop.get_token()); });
    ASSERT_TRUE(service.waitForInFlight(1));
    stop.request_stop();
    EXPECT_THROW(running.get(), Cancelled);
    service.release();
}

// An engine that implements only the finished-slot form of whole papers.
class SlotCountingEngine : public StudyAIEngine {
public:
    Question generate(const KnowledgePoint&, CourseTier, const std::optional<ExamSlot>&, const std::optional<PaperBlueprint>&,
                      const std::vector<Stimulus>&, const std::set<std::string>&, std::stop_token) override
    {
        throw std::logic_error("unused");
    }
    using StudyAIEngine::paper;
    ExamPaper paper(const PaperBlueprint& blueprint, CourseTier, const Progress& progress, std::stop_token) override
    {
        progress(1, 3);
        progress(3, 3);
        if (fail) throw StudyError::service("stopped");
        ExamPaper result;
        result.blueprint = blueprint;
        return result;
    }
    AIGrade grade(const Question&, const std::string&, const std::optional<ModelImage>&, const std::vector<Stimulus>&,
                  std::stop_token) override
    {
        throw std::logic_error("unused");
    }
    void testConnection(std::stop_token) override {}
    bool fail = false;
};

TEST(StudyAIEngineDefaultsTest, StageUpdatesRepeatFinishedSlotsAndEndWithValidating)
{
    PaperBlueprint blueprint;
    blueprint.slots = {{"Q1", 1, "written", "", std::nullopt, {}},
                       {"Q2", 1, "written", "", std::nullopt, {}},
                       {"Q3", 1, "written", "", std::nullopt, {}}};
    using Stage = PaperGenerationEvent::Stage;
    SlotCountingEngine engine;
    std::vector<PaperGenerationEvent> events;
    const StudyAIEngine::Updates record = [&](const PaperGenerationEvent& e) { events.push_back(e); };
    engine.paper(blueprint, CourseTier::core, record, {});
    const std::vector<PaperGenerationEvent> expected = {
        {Stage::syllabus, std::nullopt, 1},
        {Stage::ready, "Q1", 1},
        {Stage::ready, "Q1", 1},
        {Stage::ready, "Q2", 1},
        {Stage::ready, "Q3", 1},
        {Stage::validating, std::nullopt, 1},
    };
    EXPECT_EQ(events, expected);

    events.clear();
    engine.fail = true;
    EXPECT_THROW(engine.paper(blueprint, CourseTier::core, record, {}), StudyError);
    EXPECT_NE(events.back().stage, Stage::validating);

    try {
        engine.explain(StudyReport{}, {});
        FAIL();
    } catch (const StudyError& e) {
        EXPECT_EQ(e.message(), "当前模型实现不支持报告解释。");
    }
}

TEST(PromptJsonTest, AbsentValuesAreNullAndListsCompact)
{
    EXPECT_EQ(promptJSON(std::optional<std::vector<std::int64_t>>{}), "null");
    EXPECT_EQ(promptJSON(std::vector<std::int64_t>{1250, 1550}), "[1250,1550]");
    EXPECT_EQ(promptJSON(std::string("a \"b\"")), R"("a \"b\"")");
    EXPECT_EQ(promptJSON(MarkCriterion{"M1", "AO1", 2, "r", "e", std::nullopt}),
              R"({"id":"M1","objective":"AO1","marks":2,"requirement":"r","expected":"e"})");
}

} // namespace
} // namespace learnkit
