// The grading queue against a fake model service: one marking at a time in arrival order, grades
// stored by confidence, failures kept as "serviceFailed" for a retry.
#include "learnkit/records/attempt.hpp"
#include "support/ai_test_bed.hpp"
#include "support/grade_replies.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

namespace {

using namespace learnkit;
using testsupport::FakeModelService;
using testsupport::gradeReply;
using testsupport::waitUntil;

// Limit for each wait, reached only when the awaited condition never comes true.
constexpr int patience = 60000;

struct GradingQueue : ::testing::Test {
    testsupport::AITestBed bed;
    // Every answer in a test belongs to this one session.
    Uuid session = Uuid::random();

    // Stores a typed answer and returns its identifier, but does not queue it. The adjustment runs
    // before the answer is stored, so the records never hold the unadjusted form.
    Uuid answer(const std::string& text, const std::function<void(Attempt&)>& adjust = {})
    {
        auto attempt = Attempt::typed(session, testsupport::generatedQuestion(), text, Date(1000));
        if (adjust) adjust(attempt);
        bed.change([&](learnapp::RecordsEdit& s) { s.attempts.push_back(attempt); });
        return attempt.id;
    }
    // An answer leaves the queue when its marking begins, so an empty queue alone does not mean
    // that the last grade is stored. The worker must have stopped as well.
    bool drained()
    {
        return waitUntil([&] { return bed.ai.gradingCount() == 0 && !bed.ai.gradingWorkerRunning(); }, patience);
    }
};

TEST_F(GradingQueue, MarksOneAnswerAtATimeInArrivalOrder)
{
    bed.useService();
    // A standing response serves any number of requests, so the test need not count replies.
    bed.service.respond([](const FakeModelService::Request&) { return FakeModelService::content(gradeReply(2, 1)); });
    std::vector<std::int64_t> counts;
    QObject::connect(&bed.ai, &learnapp::AIController::changed, [&] {
        // Records a count only when it differs from the last one, since the signal also fires for
        // other changes.
        if (counts.empty() || counts.back() != bed.ai.gradingCount()) counts.push_back(bed.ai.gradingCount());
    });
    // The words first, second and third let each request be traced back to its answer later.
    const std::vector<Uuid> ids{answer("first 17"), answer("second 17"), answer("third 17")};
    for (const auto& id : ids) bed.ai.enqueueAI(id);
    bed.ai.enqueueAI(ids[0]); // queued already
    // Still 3 after four calls, because an answer already waiting is not added twice.
    EXPECT_EQ(bed.ai.gradingCount(), 3);
    ASSERT_TRUE(drained());

    // The count rises by one per accepted answer and falls by one as each is taken up.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2, 3, 2, 1, 0}));
    EXPECT_EQ(bed.service.maxInFlight(), 1);
    std::vector<std::string> order;
    // Repeated requests for the same answer collapse into one entry. If markings were interleaved,
    // as in first, second, first, the word would appear again and the comparison would fail.
    for (const auto& request : bed.service.requests())
        for (const char* word : {"first", "second", "third"})
            if (request.userText().find(word) != std::string::npos && (order.empty() || order.back() != word))
                order.push_back(word);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    for (const auto& id : ids) {
        EXPECT_EQ(bed.attempt(id).gradingStatus, "aiProvisional");
        // The two criteria give 2 + 1 = 3 marks, which also makes the answer correct.
        EXPECT_EQ(bed.attempt(id).earnedPoints, 3);
        EXPECT_TRUE(bed.attempt(id).correct);
    }
    EXPECT_EQ(bed.onDisk().attempts.size(), 3u);
    EXPECT_EQ(bed.ai.status(), "AI 评分完成，已计入练习分数。");
}

TEST_F(GradingQueue, ConfidenceAndReviewFlagsDecideWhetherMarksCount)
{
    // Each row holds the two replies that one marking consumes and the record and status expected
    // afterwards.
    struct Case {
        const char* name;
        std::string first, second;
        std::string status;
        std::optional<double> earned;
        bool correct;
        std::string text;
    };
    // The rows pin the limit from both sides: confidence 0.84 goes to review and 0.85 counts. The
    // last row shows that a review flag outweighs even 0.95. Marks of 1 + 1 = 2 count but do not
    // make the answer correct, unlike 3.
    const std::vector<Case> cases{
        {"confident, 7 of 8 style partial marks", gradeReply(1, 1), gradeReply(1, 1), "aiProvisional", 2, false,
         "AI 评分完成，已计入练习分数。"},
        {"confidence 0.84", gradeReply(2, 1, 0.84), gradeReply(2, 1, 0.84), "needsReview", std::nullopt, false,
         "AI 评分需管理员复核，已保留分项依据。"},
        {"confidence 0.85", gradeReply(2, 1, 0.85), gradeReply(2, 1, 0.85), "aiProvisional", 3, true,
         "AI 评分完成，已计入练习分数。"},
        {"flagged for review", gradeReply(2, 1, 0.95, true), gradeReply(2, 1, 0.95, true), "needsReview", std::nullopt, false,
         "AI 评分需管理员复核，已保留分项依据。"},
    };
    bed.useService();
    for (const auto& c : cases) {
        bed.service.enqueue({c.first, c.second});
        const auto id = answer("17");
        bed.ai.enqueueAI(id);
        // Draining after each row keeps its replies and final status apart from those of the next.
        ASSERT_TRUE(drained()) << c.name;
        const auto& stored = bed.attempt(id);
        EXPECT_EQ(stored.gradingStatus, c.status) << c.name;
        // An answer sent to review has no earned points at all, which is different from 0.
        EXPECT_EQ(stored.earnedPoints, c.earned) << c.name;
        EXPECT_EQ(stored.correct, c.correct) << c.name;
        // The grade and both criterion marks are kept in either outcome, so a reviewer can see
        // what the model decided.
        EXPECT_TRUE(stored.aiGrade) << c.name;
        EXPECT_EQ(stored.criterionMarks->size(), 2u) << c.name;
        EXPECT_EQ(bed.ai.status(), c.text) << c.name;
    }
}

TEST_F(GradingQueue, AFailedMarkingStaysPendingAndARetryQueuesItAgain)
{
    bed.useService();
    FakeModelService::Reply refused;
    refused.status = 500;
    refused.body = "{}";
    // A single refusal is enough to fail the marking.
    bed.service.enqueue(refused);
    const auto failed = answer("17");
    // Also without points, but already waiting for a person. It is there to show that a retry
    // passes it over.
    const auto reviewed = answer("17", [](Attempt& a) { a.gradingStatus = std::string(GradingStatus::needsReview); });
    bed.ai.enqueueAI(failed);
    ASSERT_TRUE(drained());
    const auto& stored = bed.attempt(failed);
    EXPECT_EQ(stored.gradingStatus, "serviceFailed");
    // No points are stored, so the answer stays open for a later marking instead of counting as 0.
    EXPECT_FALSE(stored.earnedPoints);
    ASSERT_TRUE(stored.gradingNote);
    EXPECT_TRUE(stored.gradingNote->starts_with("自动批改未完成：模型服务请求失败（500）")) << *stored.gradingNote;
    EXPECT_TRUE(bed.ai.status().starts_with("自动批改未完成，答案保持待批改：模型服务请求失败（500）")) << bed.ai.status();
    // The failed answer was stored first, so it is at the front. Its state is on disk and would
    // survive a restart.
    EXPECT_EQ(bed.onDisk().attempts.front().gradingStatus, "serviceFailed");

    // While a session is starting a retry does nothing. The same call works once the flag is
    // cleared.
    bed.running.starting = true;
    bed.ai.retryAIPending();
    EXPECT_EQ(bed.ai.gradingCount(), 0);
    bed.running.starting = false;
    bed.service.enqueue({gradeReply(2, 1), gradeReply(2, 1)});
    bed.ai.retryAIPending();
    EXPECT_EQ(bed.ai.gradingQueue(), std::deque<Uuid>{failed}) << "answers sent to review stay with the administrator";
    ASSERT_TRUE(drained());
    EXPECT_EQ(bed.attempt(failed).gradingStatus, "aiProvisional");
    EXPECT_FALSE(bed.attempt(reviewed).earnedPoints);
}

TEST_F(GradingQueue, AnAnswerChangedDuringItsMarkingIsLeftAsItIs)
{
    bed.useService();
    // Held before anything is queued, so the first marking stays in progress while the records are
    // changed under it.
    bed.service.hold();
    bed.service.respond([](const FakeModelService::Request&) { return FakeModelService::content(gradeReply(2, 1)); });
    const auto voided = answer("17");
    const auto graded = answer("17");
    bed.ai.enqueueAI(voided);
    bed.ai.enqueueAI(graded);
    // A request having arrived proves that the first answer is being marked and the second is
    // still waiting.
    ASSERT_TRUE(waitUntil([&] { return bed.service.requestCount() > 0; }, patience));
    bed.ai.enqueueAI(voided); // being marked: refused
    EXPECT_EQ(bed.ai.gradingQueue(), std::deque<Uuid>{graded});
    // Meanwhile the administrator voids the first and grades the second.
    bed.change([&](learnapp::RecordsEdit& s) {
        // Indexes follow the order of storing: 0 is the answer being marked and 1 the one in the
        // queue. The test thus covers a change during marking and a change before it.
        s.attempts[0].voidedAt = Date(2000);
        s.attempts[1].earnedPoints = 1;
    });
    bed.service.release();
    ASSERT_TRUE(drained());
    // The late grade is dropped because the answer was voided in the meantime, and no status is
    // written either.
    EXPECT_FALSE(bed.attempt(voided).aiGrade);
    EXPECT_FALSE(bed.attempt(voided).gradingStatus);
    // The administrator's 1 mark stands. The model's 3 must not overwrite it.
    EXPECT_EQ(bed.attempt(graded).earnedPoints, 1);
    EXPECT_FALSE(bed.attempt(graded).aiGrade);
    // The status matches that of a stored grade, so only the attempt itself shows whether a grade
    // was kept.
    EXPECT_EQ(bed.ai.status(), "AI 评分完成，已计入练习分数。");
}

TEST_F(GradingQueue, OnlyPendingAnswersToGeneratedQuestionsAreQueuedWhileAutomaticMarkingIsOn)
{
    const auto pending = answer("17");
    // Each of the next three answers differs from a pending one in a single respect: no generation
    // data, marks already earned, or voided.
    const auto bankAnswer = answer("17", [](Attempt& a) { a.questionSnapshot->generated = std::nullopt; });
    const auto marked = answer("17", [](Attempt& a) { a.earnedPoints = 2; });
    const auto voided = answer("17", [](Attempt& a) { a.voidedAt = Date(5); });

    auto manual = bed.configuration();
    // With automatic marking off, even an answer that otherwise qualifies is not queued.
    manual.autoGrade = false;
    bed.ai.useConfiguration(manual);
    bed.ai.enqueueAI(pending);
    EXPECT_EQ(bed.ai.gradingCount(), 0);

    bed.service.hold();
    bed.useService();
    // The random identifier stands for an answer that is not in the records. It is ignored like
    // the other three.
    for (const auto& id : {bankAnswer, marked, voided, Uuid::random()}) bed.ai.enqueueAI(id);
    EXPECT_EQ(bed.ai.gradingCount(), 0);
    bed.service.release();
}

TEST_F(GradingQueue, AnEngineThatCannotBeBuiltIsAServiceFailure)
{
    auto broken = bed.configuration();
    // The address is rejected while the engine is being built, so no request leaves and the fake
    // service counts 0.
    broken.endpoint = "http://example.com/v1/chat/completions"; // plain HTTP off this machine
    bed.ai.useConfiguration(broken);
    const auto id = answer("17");
    bed.ai.enqueueAI(id);
    ASSERT_TRUE(drained());
    // Stored in the same way as a refused request, so a retry can pick the answer up once the
    // configuration is right.
    EXPECT_EQ(bed.attempt(id).gradingStatus, "serviceFailed");
    EXPECT_EQ(bed.service.requestCount(), 0u);
    EXPECT_TRUE(bed.ai.status().starts_with("自动批改未完成，答案保持待批改：")) << bed.ai.status();
}

TEST_F(GradingQueue, AGradeThatCannotBeSavedIsRolledBackAndReported)
{
    bed.useService();
    bed.service.respond([](const FakeModelService::Request&) { return FakeModelService::content(gradeReply(2, 1)); });
    const auto id = answer("17");
    // The answer has to be stored before writes are broken, otherwise there would be nothing to
    // mark.
    bed.breakWrites();
    bed.ai.enqueueAI(id);
    ASSERT_TRUE(drained());
    EXPECT_FALSE(bed.attempt(id).aiGrade);
    // Not even the failed state is recorded, since that would need a write too. The attempt stays
    // as it was, and the status text alone carries the failure.
    EXPECT_FALSE(bed.attempt(id).gradingStatus);
    EXPECT_TRUE(bed.ai.status().starts_with("自动批改未完成，答案保持待批改：")) << bed.ai.status();
}

} // namespace
