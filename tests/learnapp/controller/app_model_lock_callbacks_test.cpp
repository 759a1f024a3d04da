/*
 * Fires the lock's callbacks (locked, failed to begin, interrupted) at a controller with a session
 * under way and checks the session state, the records in memory and the records file. Where time
 * matters, the test sets the clock by hand before the callback, so the expected values follow from
 * those settings. The clock has two parts: date stamps records and deadlines, while awake measures
 * how many seconds a span lasted.
 */
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::demoChoice;
using testsupport::PracticeFixture;

TEST(AppModelLockCallbacks, AMockExamsClockStartsWhenTheWindowIsLocked)
{
    PracticeFixture practice;
    auto& model = *practice;
    const auto paper = testsupport::filledPaper(ExamBlueprints::papers("0580", CourseTier::core).at(0));
    // The deadlines below count on this length: 90 minutes are 5400 seconds. The test stops here
    // if the blueprint changes.
    ASSERT_EQ(paper.blueprint.minutes, 90);
    practice.bed.clock->date = Date(36000); // prepared and recorded at 10:00
    practice.beginMock(paper);
    practice.bed.clock->date = Date(36000 + 40); // locked 40 s later

    model.sessionGuard().didLock();
    EXPECT_TRUE(model.session().running());
    EXPECT_FALSE(model.session().starting());
    // 36040 + 5400 = 41440. A deadline counted from the preparation would be 41400, so the 40
    // seconds of waiting must not be taken from the exam.
    EXPECT_EQ(model.mockExam().mockSession()->deadline, Date(36040 + 5400));
    EXPECT_EQ(practice.bed.readRecords()->sessions.back().mock->deadline, Date(36040 + 5400));
    EXPECT_EQ(practice.auditKinds(), std::vector<AuditKind>{AuditKind::sessionStarted});
}

TEST(AppModelLockCallbacks, AStartTheLockRefusesClosesItsRecordAsInterrupted)
{
    // Both runs expect the same state in memory; a failed write may change only the message and
    // the health of the records.
    for (const bool writable : {true, false}) {
        PracticeFixture practice;
        auto& model = *practice;
        auto& clock = *practice.bed.clock;
        // With strict mode on, the session is still waiting for the lock when the refusal arrives.
        testsupport::saveStrictMode(model, true);
        ASSERT_TRUE(practice.startWith(demoChoice()));
        // Copied now, because the refusal clears the session id.
        const auto refused = *model.practice().sessionID();
        // Writes break only after the start has succeeded, so it is the closing of the record that
        // cannot be saved.
        if (!writable) practice.bed.breakWrites(practice.bed.recordsFile());
        clock.date = clock.date + 4;
        clock.awake += 4;

        practice.lock.reportFailedToBegin("系统拒绝");
        const std::string reason = "正式评估模式未能启动：系统拒绝";
        // The write error goes on a second line and does not replace the reason for the refusal.
        EXPECT_EQ(model.navigation().message(), writable ? reason : reason + "\n记录保存失败：" + practice.writeError())
            << writable;
        EXPECT_EQ(model.records().healthy(), writable);
        EXPECT_FALSE(model.session().running());
        EXPECT_FALSE(model.session().starting());
        EXPECT_FALSE(model.practice().question());
        EXPECT_FALSE(model.practice().sessionID());
        EXPECT_FALSE(model.practice().phase());

        // Kept in memory either way; on disk when it could be written.
        const auto& record = practice.record();
        EXPECT_EQ(record.id, refused);
        EXPECT_EQ(record.endedAt, clock.date);
        EXPECT_TRUE(record.interrupted);
        // A single event also shows that a refused start leaves no sessionStarted event behind.
        ASSERT_EQ(model.records().store().auditEvents.size(), 1u);
        const auto& event = practice.lastEvent();
        EXPECT_EQ(event.kind, AuditKind::assessmentStartFailed);
        EXPECT_EQ(event.sessionID, refused);
        EXPECT_EQ(event.detail, reason);
        EXPECT_EQ(event.recordedAt, clock.date);
        if (writable) {
            EXPECT_EQ(practice.bed.readRecords()->sessions.back().endedAt, clock.date);
            EXPECT_EQ(practice.bed.readRecords()->auditEvents.size(), 1u);
        }
    }
}

// The refused start's waiting time ends with it; it must not become the next session's first span.
TEST(AppModelLockCallbacks, TimeAfterARefusedStartIsNotCountedForTheNextSession)
{
    PracticeFixture practice;
    auto& model = *practice;
    auto& clock = *practice.bed.clock;
    testsupport::saveStrictMode(model, true);
    clock.awake = 100;
    ASSERT_TRUE(practice.startWith(demoChoice()));
    const auto refused = *model.practice().sessionID();
    clock.awake = 106;
    practice.lock.reportFailedToBegin("系统拒绝");

    // The 394 seconds between 106 and 500 must be charged to neither session.
    clock.awake = 500; // much later, a focus start
    clock.date = clock.date + 400;
    testsupport::saveStrictMode(model, false);
    model.navigation().dismissMessage();
    ASSERT_TRUE(practice.startWith(demoChoice("q2")));
    const auto started = *model.practice().sessionID();

    double refusedSeconds = 0;
    for (const auto& span : model.records().store().timeSpans) {
        if (span.sessionID == refused) refusedSeconds += span.seconds;
        if (span.sessionID == started) {
            EXPECT_GE(span.startedAt, clock.date);
        }
    }
    // 106 - 100 = 6. A span left open until the second start would give 400.
    EXPECT_EQ(refusedSeconds, 6);
}

TEST(AppModelLockCallbacks, AnInterruptionKeepsTheHalfTypedAnswerAndIsRecordedOnce)
{
    PracticeFixture practice;
    auto& model = *practice;
    ASSERT_TRUE(practice.startWith(testsupport::demoWritten()));
    model.practice().setAnswerText("第一步：设 x");
    // The interruption must replace this value, so that work begun before it can be told from work
    // begun after.
    const auto token = model.practice().generation();

    practice.lock.reportInterrupted("评估会话被系统中断");
    EXPECT_TRUE(model.session().running());
    EXPECT_TRUE(model.session().interrupted());
    EXPECT_FALSE(model.session().resuming());
    EXPECT_NE(model.practice().generation(), token);
    EXPECT_EQ(model.practice().phase(), StudyPhase::paused);
    // Read from the file, not from memory: the half-typed text has to survive the end of the
    // program.
    const auto saved = practice.bed.readRecords()->sessions.back();
    EXPECT_TRUE(saved.interrupted);
    ASSERT_TRUE(saved.practiceCheckpoint);
    EXPECT_EQ(saved.practiceCheckpoint->text, "第一步：设 x");
    EXPECT_EQ(practice.auditKinds(), (std::vector<AuditKind>{AuditKind::sessionStarted, AuditKind::assessmentInterrupted}));
    EXPECT_EQ(practice.lastEvent().detail, "评估会话被系统中断");

    const auto renewed = model.practice().generation();
    // A second report, with another text and straight to the guard, finds the session already
    // interrupted. It must add no event and must not renew the generation again.
    model.sessionGuard().assessmentInterrupted("评估会话意外结束");
    EXPECT_EQ(practice.eventsOf(AuditKind::assessmentInterrupted), 1u);
    EXPECT_EQ(model.practice().generation(), renewed);
}
