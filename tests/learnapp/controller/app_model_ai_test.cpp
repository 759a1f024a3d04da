// The controller's AI wiring: a submitted written answer is marked against the fake model service,
// AI practice asks the configured engine, report explanations reach it, and the knowledge coverage
// of the course is exported.
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/session/session_guard.hpp"
#include "learnkit/ai/ai_question_provider.hpp"
#include "learnkit/support/json.hpp"
#include "support/fake_model_service.hpp"
#include "support/grade_replies.hpp"
#include "support/practice_fixture.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;
using testsupport::FakeModelService;
using testsupport::waitUntil;

constexpr int patience = 60000;

// The values are matched by position, so a change in the order of AIConfiguration's fields must be
// followed here. The result is enabled and names "author-m" as its model.
AIConfiguration enabledFor(const std::string& endpoint)
{
    return {true, AIServiceKind::compatible, endpoint, "author-m", "", true, false, std::nullopt, true};
}

TEST(AppModelAI, ASubmittedWrittenAnswerIsMarkedWithTheStoredKey)
{
    FakeModelService service;
    // The reply awards 2 and 1, which gives the 3 earned points checked at the end.
    service.respond([](const FakeModelService::Request&) { return FakeModelService::content(testsupport::gradeReply(2, 1)); });
    // The callback prepares the bed before practice begins: the settings point to the fake service
    // and the key lies where the controller looks for it.
    testsupport::PracticeFixture practice([&](AppModelTestBed& bed) {
        bed.engine = nullptr; // the engine the settings make
        bed.settings->setBytes("aiConfiguration", json::encode(enabledFor(service.url("/v1/chat/completions"))));
        bed.modelKeys->write("com.focusdesk.mac.model-api", "model-api-key", "sk-stored", "label");
    });
    ASSERT_TRUE(practice.startWith(testsupport::generatedQuestion()));
    practice->practice().setAnswerText("2 + 3 + 5 + 7 = 17");
    practice->submit();
    // Kept at once, so that the attempt is found by its id later, whatever is on screen when the
    // marking arrives.
    const auto id = *practice->practice().currentAttemptID();
    // Reads the store anew on each poll, since the marking changes it later. An attempt that is
    // missing or has no status gives an empty string, which simply keeps the wait going.
    const auto status = [&] {
        for (const auto& a : practice->store().attempts)
            if (a.id == id) return a.gradingStatus.value_or("");
        return std::string();
    };
    ASSERT_TRUE(waitUntil([&] { return status() == "aiProvisional"; }, patience)) << practice->aiStatus();
    // The marked answer has left the count of answers still being marked.
    EXPECT_EQ(practice->gradingCount(), 0);
    EXPECT_EQ(service.lastRequest().header("Authorization"), "Bearer sk-stored");
    EXPECT_EQ(practice->aiStatus(), "AI 评分完成，已计入练习分数。");
    // Read back from the records file, so the points are known to be saved and not only held in
    // memory.
    EXPECT_EQ(practice.bed.readRecords()->attempts.back().earnedPoints, 3);
}

TEST(AppModelAI, CurriculumPracticeWithAIAsksTheEngineForItsQuestions)
{
    AppModelTestBed bed;
    // This host is never contacted: the bed's own engine answers. The settings only have to be
    // valid and enabled for AI practice to be chosen.
    bed.settings->setBytes("aiConfiguration", json::encode(enabledFor("https://models.example.test/v1/chat/completions")));
    const auto model = bed.launch();
    ASSERT_TRUE(model->selection().usingCambridge());
    testsupport::FakeLockPort lock;
    // The lock and the controller are connected in both directions before start(): the lock
    // receives the session guard, and the controller receives the lock.
    lock.attach(model->sessionGuard());
    model->setLock(&lock);
    model->start();
    EXPECT_TRUE(std::dynamic_pointer_cast<AIQuestionProvider>(model->selection().provider()));
    EXPECT_EQ(model->selection().source(), "Cambridge IGCSE 2027 · 0580 · Extended · 大纲约束 AI 原创题");
    // The question is requested in the background, so start() may return before the engine has
    // been called.
    EXPECT_TRUE(waitUntil([&] { return bed.engine->calls > 0; }, patience));
}

TEST(AppModelAI, ReportExplanationsComeFromTheConfiguredEngine)
{
    AppModelTestBed bed;
    // Makes the engine fail, so the test follows the request to the engine and its error back to
    // the message.
    bed.engine->failing = true;
    bed.settings->setBytes("aiConfiguration", json::encode(enabledFor("https://models.example.test/v1/chat/completions")));
    const auto model = bed.launch();
    const auto report = model->reports().report(ReportPeriod::week, bed.clock->date, std::nullopt, bed.clock->date);
    model->reports().explainReport(report.id);
    // The id is cleared after a failure too; if it stayed, the report would appear to be in
    // progress forever.
    ASSERT_TRUE(waitUntil([&] { return !model->reports().explainingReportID(); }, patience));
    // Exactly one call: a failed explanation is not repeated automatically.
    EXPECT_EQ(bed.engine->calls, 1);
    EXPECT_TRUE(model->message().value_or("").starts_with("报告建议生成失败：模型服务请求失败（503）"))
        << model->message().value_or("");
}

TEST(AppModelAI, TheCoverageExportCountsMarkedAnswersAndWrittenQuestionsPerPoint)
{
    AppModelTestBed bed;
    const auto model = bed.launch();
    ASSERT_EQ(model->selection().courseCode(), "0580");
    ASSERT_EQ(model->selection().courseTier(), CourseTier::extended);
    SessionRecord session({"cambridge-2027-0580-1"}, "Cambridge", "focus", std::nullopt);
    session.endedAt = session.startedAt + 600;
    // The answers below belong to this session, and through it to the current student.
    session.studentID = model->student().id;
    // Builds an answer that already has its points. The tier is part of the question id, so the
    // two answers count as different questions and are not merged by id.
    const auto marked = [&](CourseTier tier) {
        auto question = testsupport::generatedQuestion();
        question.id = "gen-" + std::string(rawValue(tier));
        question.context->tier = tier;
        auto attempt = Attempt::typed(session.id, question, "17", Date(1000));
        attempt.earnedPoints = 3;
        return attempt;
    };
    model->records().change([&](learnapp::RecordsEdit& s) {
        s.sessions.push_back(session);
        s.attempts.push_back(marked(CourseTier::extended));
        s.attempts.push_back(marked(CourseTier::core)); // the other tier does not count
        s.questionArchive.push_back(testsupport::generatedQuestion());
    });

    const auto file = bed.root / "coverage.json";
    // The path the fake file dialog returns; the export writes there, while the name it proposed
    // is recorded separately.
    bed.files->answer = file;
    model->exports().exportKnowledgeCoverage();
    EXPECT_EQ(bed.files->suggestedNames, std::vector<std::string>{"Cambridge-2027-0580-coverage.json"});
    const auto text = *learnapp::readFileIfPresent(file);
    const auto rows = nlohmann::json::parse(text);
    ASSERT_TRUE(rows.is_array());
    // Every point gets a row, including those with nothing to count.
    ASSERT_EQ(rows.size(), model->knowledgePoints().size());
    for (const auto& row : rows) {
        const auto id = row["point"]["id"].get<std::string>();
        // Two marked answers were stored for 0580-1.1, one extended and one core; the course is
        // extended, so the count is 1. Other points stay at 0.
        EXPECT_EQ(row["gradedQuestions"], id == "0580-1.1" ? 1 : 0) << id;
        EXPECT_EQ(row["availableQuestions"], id == "0580-1.1" ? 1 : 0) << id;
    }
    // Compared in the text because the parsed object sorts its keys itself and would hide a wrong
    // order in the file.
    EXPECT_LT(text.find("\"availableQuestions\""), text.find("\"gradedQuestions\"")) << "keys sorted";

    // No chapter selected: an empty list.
    const auto chosen = model->selection().selected();
    // Goes over the copy taken above, since each toggle changes the selection.
    for (const auto& id : chosen) model->selection().toggleChapter(id);
    model->exports().exportKnowledgeCoverage();
    // The earlier file is replaced by a valid empty array, not left as it was.
    EXPECT_EQ(nlohmann::json::parse(*learnapp::readFileIfPresent(file)), nlohmann::json::array());
}

} // namespace
