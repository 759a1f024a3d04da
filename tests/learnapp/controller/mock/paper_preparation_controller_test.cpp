/*
 * Drives the preparation of exam papers with a scripted engine that delivers events, a paper or an
 * error when a test says so. A test selects a paper, starts the preparation and waits until the
 * engine was asked; it then answers, fails or cancels and waits until nothing is being prepared.
 * Because the work does not finish within the starting call, tests wait for conditions before
 * reading the status, the saved papers and the busy flag. The same bed also serves the checks of
 * daily settings, scheduled papers and the qualification score, which is worked out from stored
 * attempts.
 */
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/mock_exam_test_bed.hpp"
#include "support/qt_wait.hpp"

#include <gtest/gtest.h>

namespace {

using namespace learnkit;
using namespace testsupport;
using Status = learnapp::PaperPreparationState::Status;
using Stage = PaperGenerationEvent::Stage;

// A limit and not a delay: a wait ends as soon as its condition holds, so a large value costs time
// only when a test is failing.
constexpr int generous = 20000;

class PaperPreparationTest : public testing::Test {
protected:
    // Both members are built before this body runs, so engine is set although it is declared after
    // bed. The two then share one engine, which lets a test script what the controller will use.
    PaperPreparationTest() { bed.engine = engine; }

    PaperBlueprint full() const { return ExamBlueprints::papers("0580", CourseTier::extended).at(0); }
    // Starts the full paper and waits until the engine was asked.
    void startFull()
    {
        bed.papers.selectPaper(full().id);
        bed.papers.prepareMock();
        // Waits for a count of exactly one, so a second call in the same test needs a fresh
        // engine. With the old one the count would already be 1 and the wait would end before the
        // new request.
        ASSERT_TRUE(waitUntil([&] { return engine->requests == 1; }, generous));
    }
    // Tells only that the preparation has ended, not how; callers check the status afterwards.
    bool settled()
    {
        return waitUntil([&] { return !bed.papers.preparing(); }, generous);
    }

    MockExamTestBed bed;
    std::shared_ptr<ScriptedPaperEngine> engine = std::make_shared<ScriptedPaperEngine>();
};

TEST_F(PaperPreparationTest, AFinishedPaperIsSavedOnceAndPrepared)
{
    // Scripted before the start, so that they are there when the engine is asked.
    engine->events = {{Stage::writing, "Q1", 1}, {Stage::reviewing, "Q2", 1}};
    startFull();
    EXPECT_TRUE(bed.flags.busy);
    // Writing and reviewing both count as in flight, which makes 2. The preparation stays at this
    // point until the engine is given its answer.
    ASSERT_TRUE(waitUntil([&] { return bed.papers.paperPreparation()->inFlight() == 2; }, generous));
    EXPECT_EQ(bed.papers.generationProgress(), "正在出题与独立审核 · 同时处理 2 题；通过审核后计入完成。");

    const auto paper = filledPaper(full());
    engine->answer(paper);
    ASSERT_TRUE(settled());
    const auto& state = *bed.papers.paperPreparation();
    EXPECT_EQ(state.status, Status::completed);
    EXPECT_EQ(state.resultMessage, "已生成并保存 · 120 分钟 · 100 分");
    EXPECT_EQ(bed.papers.generationProgress(), state.resultMessage);
    // Comparing the whole list also shows that the paper was stored once and that nothing else
    // was.
    EXPECT_EQ(bed.learning.onDisk().examPapers, std::vector<ExamPaper>{paper});
    EXPECT_EQ(bed.papers.preparedPaper(), paper);
    EXPECT_FALSE(bed.flags.busy);
    EXPECT_TRUE(bed.papers.fullPaperPreparation());
    EXPECT_FALSE(bed.papers.dailyPaperPreparation());
    EXPECT_TRUE(bed.messages().empty());
}

TEST_F(PaperPreparationTest, ACancelledPreparationKeepsNothingEvenWhenThePaperArrives)
{
    startFull();
    bed.papers.cancelMockPreparation();
    // Cancelling is a state in between and still counts as preparing, so settled goes on waiting
    // until the engine has returned.
    EXPECT_EQ(bed.papers.paperPreparation()->status, Status::cancelling);
    EXPECT_EQ(bed.papers.generationProgress(), "正在取消远程请求…");
    engine->answer(filledPaper(full())); // the engine finished before it saw the cancel
    ASSERT_TRUE(settled());
    EXPECT_EQ(bed.papers.paperPreparation()->status, Status::cancelled);
    EXPECT_EQ(bed.papers.generationProgress(), "已取消生成，未保存残缺试卷。");
    EXPECT_TRUE(bed.learning.records.examPapers.empty());
    // The late paper is complete, yet it is neither stored nor made the prepared one: the cancel
    // wins over the result.
    EXPECT_FALSE(bed.papers.preparedPaper());
    EXPECT_EQ(bed.learning.writes, 0);

    // Cancelling an ended preparation changes nothing.
    const auto ended = bed.papers.paperPreparation();
    bed.papers.cancelMockPreparation();
    EXPECT_EQ(bed.papers.paperPreparation(), ended);
}

TEST_F(PaperPreparationTest, EventsAfterTheCancelAreDropped)
{
    startFull();
    bed.papers.cancelMockPreparation();
    // No answer is scripted here, so the preparation can end only because the engine notices the
    // stop.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(engine->sawStop);
    const auto progress = bed.papers.generationProgress();
    EXPECT_EQ(progress, "已取消生成，未保存残缺试卷。");
    // The test scripts no events of its own, so an entry here would point to one taken in after
    // the cancel.
    EXPECT_TRUE(bed.papers.paperPreparation()->slots.empty());
}

TEST_F(PaperPreparationTest, FailuresStoreNothing)
{
    // The engine fails.
    startFull();
    engine->fail(StudyError::service("题目未通过审核。"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(bed.papers.paperPreparation()->status, Status::failed);
    EXPECT_EQ(bed.papers.generationProgress(), "生成失败：题目未通过审核。");
    EXPECT_TRUE(bed.learning.records.examPapers.empty());

    // The paper cannot be saved.
    engine = std::make_shared<ScriptedPaperEngine>();
    // The new engine starts from zero requests, which startFull relies on. The bed has to be given
    // it as well, since it still holds the old one.
    bed.engine = engine;
    bed.learning.breakWrites();
    startFull();
    engine->answer(filledPaper(full()));
    ASSERT_TRUE(settled());
    EXPECT_EQ(bed.papers.paperPreparation()->status, Status::failed);
    EXPECT_TRUE(bed.papers.generationProgress().starts_with("生成失败："));
    EXPECT_TRUE(bed.learning.records.examPapers.empty());
    // A paper that could not be saved is not offered for this session either, so what is prepared
    // is also stored.
    EXPECT_FALSE(bed.papers.preparedPaper());
    EXPECT_FALSE(bed.flags.busy);

    // No engine can be made.
    bed.engine = nullptr;
    bed.papers.prepareMock();
    // No wait is needed: without an engine the preparation fails within the call, before any work
    // is started.
    EXPECT_EQ(bed.papers.paperPreparation()->status, Status::failed);
    EXPECT_EQ(bed.papers.generationProgress(), "生成失败：没有模型服务。");
    EXPECT_FALSE(bed.flags.busy);
    // None of the three failures raises a message; they are shown through the progress text alone.
    EXPECT_TRUE(bed.messages().empty());
}

TEST_F(PaperPreparationTest, RefusalsNameTheirTextAndStartNothing)
{
    // Each entry sets a single obstacle on a bed that could otherwise start, so a refusal can be
    // traced to that one condition.
    const std::vector<std::pair<const char*, std::function<void(MockExamTestBed&)>>> refusals = {
        {"bank in use", [](MockExamTestBed& b) { b.cambridge = false; }},
        {"active", [](MockExamTestBed& b) { b.flags.active = true; }},
        {"starting", [](MockExamTestBed& b) { b.flags.starting = true; }},
        {"busy", [](MockExamTestBed& b) { b.flags.busy = true; }},
        {"AI off", [](MockExamTestBed& b) { b.learning.ai.enabled = false; }},
        {"unknown component", [](MockExamTestBed& b) { b.papers.selectPaper("0580-P1"); }}, // a Core paper
    };
    for (const auto& [name, arrange] : refusals) {
        MockExamTestBed refused;
        refused.engine = engine;
        refused.papers.selectPaper(full().id);
        // Runs after the selection, because the last case replaces the valid paper with one the
        // current tier does not have.
        arrange(refused);
        refused.papers.prepareMock();
        EXPECT_EQ(refused.messages(), std::vector<std::string>{"请启用模型服务并选择模拟卷组件。"}) << name;
        // The selected component matters only to a full paper, so the daily one is not tried in
        // that case. The name is a char pointer and is wrapped to compare its text, not its
        // address.
        if (std::string(name) != "unknown component") {
            refused.papers.prepareDailyPaper();
            EXPECT_EQ(refused.messages().back(), "每日小卷需要启用远程模型服务。") << name;
        }
        EXPECT_FALSE(refused.papers.paperPreparation()) << name;
    }
    // All the refused beds share this engine, so one count covers every case.
    EXPECT_EQ(engine->requests, 0);

    bed.chapters.clear(); // a daily paper needs chapters
    bed.papers.prepareDailyPaper();
    ASSERT_EQ(bed.messages().size(), 1u);
    EXPECT_FALSE(bed.papers.paperPreparation());
}

TEST_F(PaperPreparationTest, TheDailyPaperFollowsTheStudentsLength)
{
    bed.papers.setDailyMinutes(45); // not a daily length
    EXPECT_EQ(bed.learning.writes, 0);
    bed.papers.setDailyMinutes(40);
    // The length is kept on the student under the course code, so it applies to 0580 and not to
    // other courses.
    EXPECT_EQ(bed.learning.onDisk().students.front().dailyPaperMinutes, (CourseIntegers{{"0580", 40}}));

    bed.papers.prepareDailyPaper();
    ASSERT_TRUE(waitUntil([&] { return engine->requests == 1; }, generous));
    const auto& blueprint = bed.papers.paperPreparation()->blueprint;
    EXPECT_EQ(blueprint.minutes, 40);
    EXPECT_TRUE(bed.papers.dailyPaperPreparation());
    EXPECT_FALSE(bed.papers.fullPaperPreparation());
    bed.course = "0500";
    // The preparation is still running but belongs to 0580, so it is not shown as the daily one
    // while another course is current.
    EXPECT_FALSE(bed.papers.dailyPaperPreparation());
    bed.course = "0580";

    auto daily = filledPaper(blueprint);
    engine->answer(daily);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(bed.papers.preparedPaper());
    // A new length drops a prepared daily paper, not a full one.
    bed.papers.setDailyMinutes(50);
    EXPECT_FALSE(bed.papers.preparedPaper());
}

TEST_F(PaperPreparationTest, SettingsAreRefusedSilentlyOrKeptWhenTheWriteFails)
{
    // During an active exam both settings are dropped without a message, in contrast to the failed
    // writes below.
    bed.flags.active = true;
    bed.papers.setDailyMinutes(40);
    bed.papers.setWeekendReplacement(true);
    EXPECT_EQ(bed.learning.writes, 0);
    bed.flags.active = false;

    bed.papers.setWeekendReplacement(true);
    EXPECT_EQ(bed.learning.onDisk().students.front().replaceWeekendMiniPapers, true);

    // Taken after the first successful change, so it holds the replacement as true; the failed
    // writes must not turn it back.
    const auto before = bed.recordsText();
    bed.learning.breakWrites();
    bed.papers.setDailyMinutes(60);
    bed.papers.setWeekendReplacement(false);
    EXPECT_EQ(bed.recordsText(), before);
    // One message for each of the two failed writes.
    EXPECT_EQ(bed.messages().size(), 2u);
}

TEST_F(PaperPreparationTest, AScheduledPaperNeedsTheGoalItWasPlannedFor)
{
    const auto goal = studyGoal(bed.student().id, "0455", CourseTier::core, Date(790000000));
    bed.learning.change([&](learnapp::RecordsEdit& s) { s.studyGoals.push_back(goal); });
    ScheduledPaperTask task;
    task.kind = ScheduledPaperKind::full;
    task.blueprint = ExamBlueprints::papers("0455", CourseTier::core).at(1);
    task.goal = goal;

    auto stranger = task;
    // A task of another student is ignored without a word, while a goal that is no longer stored
    // asks for a refresh.
    stranger.goal.studentID = fixedID(9);
    bed.papers.prepareScheduled(stranger);
    EXPECT_TRUE(bed.messages().empty());

    auto replaced = task;
    replaced.goal.id = Uuid::random();
    bed.papers.prepareScheduled(replaced);
    EXPECT_EQ(bed.messages().back(), "考试目标已变化，请刷新计划后重新选择。");

    bed.learning.ai.enabled = false;
    bed.papers.prepareScheduled(task);
    EXPECT_EQ(bed.messages().back(), "计划组卷需要启用远程模型服务。");
    bed.learning.ai.enabled = true;
    // The refusals so far must not have switched the course; only a task that really starts may do
    // that.
    EXPECT_EQ(bed.course, "0580");

    bed.papers.prepareScheduled(task);
    ASSERT_TRUE(waitUntil([&] { return engine->requests == 1; }, generous));
    EXPECT_EQ(bed.course, "0455");
    EXPECT_EQ(bed.papers.selectedPaperID(), "0455-P2");
    EXPECT_EQ(bed.papers.paperPreparation()->blueprint, task.blueprint);
    // Still the two earlier messages, so the accepted task added none.
    EXPECT_EQ(bed.messages().size(), 2u);
    // Ends the running request, so that no work is left when the bed is taken down.
    bed.papers.cancelMockPreparation();
    ASSERT_TRUE(settled());
}

TEST_F(PaperPreparationTest, TheQualificationScoreNeedsEveryComponentMarked)
{
    const auto components = ExamBlueprints::papers("0580", CourseTier::extended);
    std::vector<SessionRecord> sessions;
    // Stores one finished sitting with the same points for every question. A negative value stands
    // for no points at all, so the sitting awaits marking. The attempts go into the records and
    // the session into the local list, tied together by the record id.
    const auto handedIn = [&](const PaperBlueprint& blueprint, double earnedEach, bool abandoned) {
        SessionRecord record({"c"}, "模拟考试", "focus", std::nullopt);
        record.mock = MockSession(filledPaper(blueprint), Date(10));
        record.mock->completedAt = Date(20);
        record.mock->abandoned = abandoned;
        bed.learning.change([&](learnapp::RecordsEdit& s) {
            for (const auto& [slot, question] : record.mock->paper.questions) {
                auto attempt = Attempt::typed(record.id, question, "answer", Date(20));
                attempt.earnedPoints = earnedEach >= 0 ? std::optional(earnedEach) : std::nullopt;
                s.attempts.push_back(attempt);
            }
        });
        sessions.push_back(record);
    };
    const auto score = [&] {
        std::vector<const SessionRecord*> shown;
        // The pointers are collected anew for each score, because adding a session can move the
        // vector's elements and leave older pointers dangling.
        for (const auto& session : sessions) shown.push_back(&session);
        return bed.papers.latestQualificationScore(shown);
    };
    handedIn(components.at(0), 1, false);
    EXPECT_FALSE(score()); // the second component was never sat
    handedIn(components.at(1), 0, false);
    // Counting this sitting would raise the score, since it earns one point a slot where the
    // earlier one earned zero.
    handedIn(components.at(1), 1, true); // abandoned later: the earlier one counts
    const auto slots = [&](const PaperBlueprint& b) { return static_cast<double>(b.slots.size()); };
    // The first component earned one point a slot, scaled to a percentage of its marks and then by
    // its weight. The second was sat with zero points and adds nothing, so it has no term here.
    const auto expected = components[0].weight * slots(components[0]) * 100 / components[0].marks;
    ASSERT_TRUE(score());
    EXPECT_DOUBLE_EQ(*score(), expected);

    // All sittings have the same dates, so it is the order of the list that makes this one the
    // latest. The score is withheld and does not fall back on the earlier marked sitting.
    handedIn(components.at(0), -1, false); // the latest awaits marking
    EXPECT_FALSE(score());
}

} // namespace
