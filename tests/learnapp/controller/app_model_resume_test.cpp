/*
 * Tests how an interrupted session is taken up again without a password. requestResume first
 * checks whether it may lock; if so it sets the resuming flag and does the work in a later turn:
 * save, lock, restore the question and log the resumption. A failure on the way clears the flag
 * but leaves the session interrupted and its answer in place, so the user can try again. Strict
 * mode also waits for the assessment to report that it began, and a mock already handed in skips
 * the lock and resumes at once.
 */
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::PracticeFixture;
using testsupport::waitUntil;

namespace {

// The exact audit text of a resumption: no administrator password was needed, earlier anomalies
// stay on record and the exam deadline is not extended.
const std::string resumedDetail = "已自行恢复原会话，无管理员密码；历史异常保留，试卷截止时间不延长。";

// A running session the assessment facility has just interrupted.
struct Interrupted : PracticeFixture {
    // Starts, types and interrupts in that order, so each test begins with an unsaved-looking
    // answer on an interrupted session. Checks here use EXPECT because the fatal ASSERT macros
    // cannot be used in a constructor.
    explicit Interrupted(const Question& first = testsupport::demoWritten(), bool strict = false)
    {
        testsupport::saveStrictMode(*model, strict);
        EXPECT_TRUE(startWith(first));
        // A strict start is not complete until the assessment reports that it began, and only a
        // running session can be interrupted.
        if (strict) lock.reportBegan();
        model->practice().setAnswerText("先求面积");
        lock.reportInterrupted("评估会话被系统中断");
        EXPECT_TRUE(model->session().interrupted());
    }

    // Waits for the attempt to be over, not for success: a failed resume ends the wait as well, so
    // callers check interrupted() themselves.
    bool resumed()
    {
        return waitUntil([&] { return !model->session().resuming(); });
    }
};

} // namespace

TEST(AppModelResume, TheQuestionOnScreenComesBackWithItsAnswerAndTheResumptionIsRecorded)
{
    Interrupted practice;
    auto& model = *practice;
    // Moving the clock by 60 seconds makes the old display time differ from the new one, so the
    // check on questionShownAt proves it was set again.
    practice.bed.clock->date = practice.bed.clock->date + 60;
    model.sessionGuard().requestResume();
    EXPECT_TRUE(model.session().resuming());
    EXPECT_TRUE(model.session().interrupted()); // the resume runs in a later turn
    ASSERT_TRUE(practice.resumed());

    EXPECT_FALSE(model.session().interrupted());
    EXPECT_TRUE(model.session().running());
    EXPECT_EQ(model.practice().writtenAnswer(), "先求面积");
    EXPECT_EQ(model.practice().question()->id, "w1");
    EXPECT_EQ(model.practice().phase(), StudyPhase::answering);
    EXPECT_EQ(model.practice().questionShownAt(), practice.bed.clock->date);
    // One call from the start and one from the resumption. Without strict mode no assessment is
    // requested.
    EXPECT_EQ(practice.lock.calls, (std::vector<std::string>{"enterFocus", "enterFocus"}));
    EXPECT_EQ(practice.auditKinds(),
              (std::vector<AuditKind>{AuditKind::sessionStarted, AuditKind::assessmentInterrupted, AuditKind::sessionResumed}));
    EXPECT_EQ(practice.lastEvent().detail, resumedDetail);
    const auto saved = practice.bed.readRecords()->sessions.back();
    EXPECT_EQ(saved.practiceCheckpoint->text, "先求面积");
    // The model's own flag is cleared, but the one in the saved record is history and stays.
    EXPECT_TRUE(saved.interrupted); // the anomaly stays on record
    EXPECT_FALSE(model.navigation().message());
}

TEST(AppModelResume, IsRefusedWhileItCannotLockAgain)
{
    struct Case {
        std::string name;
        bool strict;
        std::function<void(Interrupted&)> prepare;
        std::optional<std::string> message;
    };
    // An open gate and an assessment still held are refused silently. The other two come with a
    // message, because the user can do something about them.
    const std::vector<Case> cases{
        {"gate open", false, [](Interrupted& p) { p->sessionGuard().requestExit(false); }, std::nullopt},
        {"window behind", false, [](Interrupted& p) { p.lock.foreground = false; }, "请返回刷题窗口后点击继续。"},
        {"no assessment", true, [](Interrupted& p) { p.lock.available = false; },
         "正式评估授权不可用，恢复前需要修复签名或授权。可重试，提前结束仍需密码。"},
        {"assessment held", true, [](Interrupted& p) { p.lock.held = true; }, std::nullopt},
    };
    for (const auto& c : cases) {
        Interrupted practice(testsupport::demoWritten(), c.strict);
        c.prepare(practice);
        practice->sessionGuard().requestResume();
        // A refusal shows only as nothing happening, so a wrongly queued resume is given time to
        // run before the checks.
        testsupport::spin(30);
        EXPECT_FALSE(practice->session().resuming()) << c.name;
        EXPECT_TRUE(practice->session().interrupted()) << c.name;
        EXPECT_EQ(practice->navigation().message(), c.message) << c.name;
        EXPECT_EQ(practice.eventsOf(AuditKind::sessionResumed), 0u) << c.name;
    }
}

TEST(AppModelResume, AFailedWriteLeavesTheSessionInterruptedForAnotherTry)
{
    Interrupted practice;
    auto& model = *practice;
    practice.bed.breakWrites(practice.bed.recordsFile());
    model.sessionGuard().requestResume();
    ASSERT_TRUE(practice.resumed());
    ASSERT_TRUE(model.navigation().message());
    EXPECT_TRUE(model.navigation().message()->starts_with("恢复失败，答案保留，可点击重试：")) << *model.navigation().message();
    EXPECT_TRUE(model.session().interrupted());
    EXPECT_EQ(model.practice().writtenAnswer(), "先求面积");
    // The one call is the original start. Saving comes before locking, so a failed write never
    // locks the window for a session that did not resume.
    EXPECT_EQ(practice.lock.calls.size(), 1u);

    practice.bed.repairWrites(practice.bed.recordsFile());
    model.sessionGuard().requestResume();
    ASSERT_TRUE(practice.resumed());
    EXPECT_FALSE(model.session().interrupted());
    // The message from the failed attempt must go once a retry succeeds.
    EXPECT_FALSE(model.navigation().message());
}

TEST(AppModelResume, StrictModeResumesOnceTheNewAssessmentSessionHasBegun)
{
    {
        Interrupted practice(testsupport::demoWritten(), true);
        auto& model = *practice;
        model.sessionGuard().requestResume();
        ASSERT_TRUE(waitUntil([&] { return practice.lock.held; }));
        // Holding the assessment is not enough; until it reports its beginning the session is both
        // interrupted and resuming.
        EXPECT_TRUE(model.session().interrupted());
        EXPECT_TRUE(model.session().resuming());
        practice.lock.reportBegan();
        EXPECT_FALSE(model.session().interrupted());
        EXPECT_FALSE(model.session().resuming());
        // The same report also completes an ordinary start, so the count shows it was not logged
        // as a second one.
        EXPECT_EQ(practice.eventsOf(AuditKind::sessionStarted), 1u);
        EXPECT_EQ(practice.lastEvent().kind, AuditKind::sessionResumed);
    }
    {
        Interrupted practice(testsupport::demoWritten(), true);
        auto& model = *practice;
        model.sessionGuard().requestResume();
        ASSERT_TRUE(waitUntil([&] { return practice.lock.held; }));
        practice.lock.reportFailedToBegin("系统拒绝");
        EXPECT_EQ(model.navigation().message(), "恢复系统限制失败，可点击重试：正式评估模式未能启动：系统拒绝");
        // Unlike a failure during the first start, this must not drop the session: it keeps
        // running, stays interrupted and is free to retry.
        EXPECT_TRUE(model.session().running());
        EXPECT_TRUE(model.session().interrupted());
        EXPECT_FALSE(model.session().resuming());
        EXPECT_TRUE(model.practice().sessionID());
        EXPECT_EQ(practice.lastEvent().kind, AuditKind::assessmentStartFailed);
        // The log holds the bare reason, while the message above puts the retry hint in front of
        // it.
        EXPECT_EQ(practice.lastEvent().detail, "正式评估模式未能启动：系统拒绝");
    }
}

TEST(AppModelResume, AResumeOvertakenByTheEndOfTheSessionLeavesNoTrace)
{
    Interrupted practice;
    auto& model = *practice;
    model.sessionGuard().requestResume();
    // The administrator ends the session before the resume runs: unlocking draws a new token.
    model.practice().renewGeneration();
    // When the queued resume runs, its token no longer matches and it gives up before locking or
    // logging anything. The wait gives it the chance to do so.
    testsupport::spin(50);
    EXPECT_TRUE(model.session().interrupted());
    EXPECT_EQ(practice.eventsOf(AuditKind::sessionResumed), 0u);
    EXPECT_EQ(practice.lock.calls.size(), 1u);
}

TEST(AppModelResume, AMockComesBackOnItsSlotAndKeepsItsDeadline)
{
    PracticeFixture practice;
    auto& model = *practice;
    auto& clock = *practice.bed.clock;
    const auto paper = testsupport::filledPaper(ExamBlueprints::papers("0580", CourseTier::core).at(0));
    clock.date = Date(36000);
    practice.beginMock(paper);
    model.sessionGuard().didLock();
    const auto deadline = model.mockExam().mockSession()->deadline;
    // The paper lasts 5400 seconds, so a start at 36000 puts the deadline at 41400.
    ASSERT_EQ(deadline, Date(36000 + 5400));

    const auto slot = model.mockExam().mockSession()->currentSlot;
    // The question must be the one in the current slot, because the answer is stored under that
    // slot and looked up there on resuming.
    model.practice().showQuestion(paper.questions.at(slot));
    model.practice().setAnswerText("x = 4");
    clock.date = Date(36600);
    practice.lock.reportInterrupted("评估会话被系统中断");
    // Meanwhile the screen lost its answer; the checkpoint has it.
    model.practice().setAnswerText("");
    // The interruption lasted 37800 - 36600 = 1200 seconds. With the deadline still at 41400, 3600
    // seconds remain; the lost time is not given back.
    clock.date = Date(37800); // twenty minutes later
    model.sessionGuard().requestResume();
    ASSERT_TRUE(waitUntil([&] { return !model.session().resuming(); }));

    EXPECT_FALSE(model.session().interrupted());
    EXPECT_EQ(model.practice().question(), paper.questions.at(slot));
    EXPECT_EQ(model.practice().writtenAnswer(), "x = 4");
    EXPECT_EQ(model.mockExam().mockSession()->deadline, deadline);
    EXPECT_TRUE(model.mockExam().examClockRunning());
}

TEST(AppModelResume, AHandedInMockNeedsNoLockToResume)
{
    PracticeFixture practice;
    auto& model = *practice;
    practice.beginMock(testsupport::filledPaper(ExamBlueprints::papers("0580", CourseTier::core).at(0)));
    model.sessionGuard().didLock();
    practice.lock.reportInterrupted("评估会话被系统中断");
    model.records().change([](learnapp::RecordsEdit& s) { s.sessions.back().mock->completedAt = Date(5); });
    // Forgets the calls made by the start, so the empty list below speaks for the resumption
    // alone.
    practice.lock.calls.clear();
    practice.lock.foreground = false; // needs no window in front either

    model.sessionGuard().requestResume();
    // Checked without waiting: with nothing left to lock or restore, the resumption finishes
    // inside the request.
    EXPECT_FALSE(model.session().interrupted());
    EXPECT_FALSE(model.session().resuming());
    // A finished paper has nothing to answer, so no question, study phase or exam clock comes back
    // with it.
    EXPECT_FALSE(model.practice().question());
    EXPECT_FALSE(model.practice().phase());
    EXPECT_FALSE(model.mockExam().examClockRunning());
    EXPECT_TRUE(practice.lock.calls.empty());
    EXPECT_EQ(practice.lastEvent().kind, AuditKind::sessionResumed);
}

TEST(AppModelResume, WrittenAnswersLeftUnmarkedAreQueuedForAIMarkingAgain)
{
    Interrupted practice(testsupport::generatedQuestion());
    auto& model = *practice;
    auto ai = model.ai().configuration();
    ai.enabled = true;
    ai.autoGrade = true;
    model.ai().useConfiguration(ai);
    // The fixture starts out interrupted, and the answer can be submitted only after this first
    // resumption.
    model.sessionGuard().requestResume();
    ASSERT_TRUE(practice.resumed());
    // The service is unreachable: the marking fails and the answer stays pending.
    practice.bed.engine->failing = true;
    model.sessionFlow().submit();
    ASSERT_TRUE(model.practice().submitted());
    ASSERT_EQ(model.ai().gradingCount(), 1);
    // The count falling to zero means the attempt at marking is over, not that the answer was
    // marked.
    ASSERT_TRUE(waitUntil([&] { return model.ai().gradingCount() == 0; }, 60000));

    // The service works again before the second interruption, leaving the resumption itself as the
    // only trigger for another marking.
    practice.bed.engine->failing = false;
    practice.lock.reportInterrupted("评估会话被系统中断");
    model.sessionGuard().requestResume();
    ASSERT_TRUE(practice.resumed());
    // The queue holds the id of the attempt already submitted, so the answer is marked again
    // rather than entered as a new attempt.
    EXPECT_EQ(model.ai().gradingIDs(), std::set<Uuid>{*model.practice().currentAttemptID()});
    EXPECT_EQ(model.practice().phase(), StudyPhase::reviewing);
}
