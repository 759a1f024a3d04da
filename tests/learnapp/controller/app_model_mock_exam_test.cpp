// A mock exam from start to score through the controller: the paper comes from a model service on
// the loopback address, the records from a real file, and every step survives a failed write.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/controller/session/session_guard.hpp"
#include "learnkit/ai/ai_study_engine.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/cloud_check.hpp"
#include "support/fake_lock_port.hpp"
#include "support/model_engine_fixture.hpp"
#include "support/paper_author.hpp"
#include "support/qt_wait.hpp"

#include <gtest/gtest.h>

namespace {

using namespace learnkit;
using learnapp::AppModel;
using Status = learnapp::PaperPreparationState::Status;

constexpr int generous = 60000;

struct MockExamFlow {
    testsupport::AppModelTestBed bed;
    testsupport::ModelEngineFixture model;
    testsupport::FakeLockPort lock;
    std::unique_ptr<AppModel> app;

    MockExamFlow()
    {
        model.service.respond([](const auto& request) { return testsupport::paperAuthorReply(request); });
        auto configuration = model.configuration();
        configuration.autoGrade = false;
        bed.settings->setBytes("aiConfiguration", json::encode(configuration));
        bed.settings->setText("courseCode", "0455");
        launch();
    }

    void launch()
    {
        if (app) app.reset();
        auto environment = bed.environment();
        environment.aiEngine = std::make_shared<AIStudyEngine>(model.engine());
        app = std::make_unique<AppModel>(environment);
        lock.attach(app->sessionGuard());
        app->setLock(&lock);
    }

    std::string recordsText() const { return writeLearningStore(app->store()); }
    void breakWrites() const { bed.breakWrites(bed.recordsFile()); }
    void repairWrites() const { bed.repairWrites(bed.recordsFile()); }
};

TEST(AppModelMockExam, APreparedPaperIsSavedReopenedSatHandedInAndScored)
{
    MockExamFlow flow;
    auto* app = flow.app.get();
    ASSERT_EQ(app->selection().courseCode(), "0455");
    const auto component = "0455-P1"; // forty multiple-choice questions
    app->papers().selectPaper(component);

    // A preparation whose paper cannot be saved keeps the records as they were.
    flow.app->persist();
    flow.breakWrites();
    const auto before = flow.recordsText();
    app->papers().prepareMock();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->busy(); }, generous));
    EXPECT_EQ(app->paperPreparation()->status, Status::failed);
    EXPECT_EQ(flow.recordsText(), before);
    flow.repairWrites();

    app->papers().prepareMock();
    EXPECT_TRUE(app->busy());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->busy(); }, generous));
    ASSERT_EQ(app->paperPreparation()->status, Status::completed) << app->generationProgress();
    EXPECT_EQ(app->generationProgress(), "已生成并保存 · 60 分钟 · 40 分");
    ASSERT_EQ(flow.bed.readRecords()->examPapers.size(), 1u);
    const auto paper = flow.bed.readRecords()->examPapers.front();

    // Reopened by the next launch, the saved paper runs without the model service.
    flow.launch();
    app = flow.app.get();
    EXPECT_FALSE(app->preparedPaper());
    app->papers().useSavedPaper(paper.id);
    ASSERT_EQ(app->preparedPaper(), paper);

    flow.breakWrites();
    app->startMock();
    EXPECT_TRUE(app->message()->starts_with("模拟考试启动失败："));
    EXPECT_FALSE(app->practice().sessionID() || app->active() || flow.lock.focusApplied);
    flow.repairWrites();

    flow.bed.clock->date = Date(900'000'000);
    app->startMock();
    ASSERT_TRUE(app->active());
    EXPECT_TRUE(flow.lock.focusApplied);
    EXPECT_TRUE(app->examClockRunning());
    const auto deadline = app->mockSession()->deadline;
    EXPECT_EQ(deadline, Date(900'000'000 + 60 * 60));

    // Answer Q1 right and Q2 wrong; a draft that cannot be saved leaves the records alone.
    const auto& q1 = paper.questions.at("Q1");
    app->practice().setChoice(q1.correctIndex);
    app->mockExam().navigateMock("Q2");
    app->practice().setChoice(q1.correctIndex == 0 ? 1 : 0);
    const auto unsaved = flow.recordsText();
    flow.breakWrites();
    EXPECT_FALSE(app->mockExam().saveMockDraft());
    EXPECT_EQ(flow.recordsText(), unsaved);
    flow.repairWrites();
    EXPECT_TRUE(app->mockExam().saveMockDraft());

    // An interruption costs time: the deadline stays.
    flow.bed.pass(600);
    flow.lock.reportInterrupted("评估会话被系统中断");
    ASSERT_TRUE(app->interrupted());
    flow.bed.pass(1200);
    app->requestResume();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->resuming(); }, generous));
    EXPECT_FALSE(app->interrupted());
    EXPECT_EQ(app->mockSession()->deadline, deadline);
    EXPECT_TRUE(app->examClockRunning());

    // The clock hands in at the deadline; a failed write keeps the paper open for the next tick.
    flow.bed.clock->date = deadline;
    const auto open = flow.recordsText();
    flow.breakWrites();
    app->mockExam().tick();
    EXPECT_EQ(flow.recordsText(), open);
    EXPECT_FALSE(app->mockSession()->completedAt);
    EXPECT_TRUE(app->examClockRunning());
    flow.repairWrites();
    app->mockExam().tick();

    const auto stored = flow.bed.readRecords();
    ASSERT_TRUE(stored->sessions.back().mock->completedAt);
    EXPECT_EQ(stored->attempts.size(), 40u);
    EXPECT_EQ(testsupport::cloudCheckFailure(*stored), ""); // the paper and the sitting can go to the member's cloud
    EXPECT_EQ(app->aiStatus(), "考试时间结束，已自动交卷。所有作答已评分。");
    ASSERT_TRUE(app->mockScore());
    EXPECT_DOUBLE_EQ(*app->mockScore(), q1.points * 100 / paper.blueprint.marks);
    EXPECT_FALSE(app->examClockRunning());

    app->finishCompletedSession(false);
    EXPECT_FALSE(app->active());
}

} // namespace
