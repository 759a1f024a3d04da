/*
 * Checks how study time is measured and how a running session is kept on record. Each phase change
 * closes the stretch before it and opens a new one; the length comes from machine uptime, while
 * the dates only say when it happened. The heartbeat goes down the same path, then saves a
 * checkpoint and the last-seen date, provided the session is locked and its record still open.
 * Mock exams save their answers by slot instead of in a practice checkpoint. Tests pass dates and
 * uptimes by hand, so nothing waits for real time.
 */
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;

namespace {

// A launched model with one open, locked session showing question q1, ready for phase changes. The
// bed is declared before the model, so the model is destroyed first and never outlives the clock
// and folder it was launched on.
struct Session {
    AppModelTestBed bed;
    std::unique_ptr<AppModel> model;
    Uuid id;

    explicit Session(std::optional<MockSession> mock = std::nullopt)
    {
        bed.curriculumEnabled = false;
        model = bed.launch();
        SessionRecord record({"math-algebra"}, "内置演示题库", "focus", std::nullopt);
        record.mock = std::move(mock);
        id = record.id;
        model->records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(record); });
        // The record must be stored before it is opened by id, and the lock comes next because
        // heartbeats are ignored while the session is not locked.
        model->practice().open(id, std::nullopt);
        model->sessionGuard().didLock();
        model->practice().showQuestion(testsupport::choiceQuestion("q1", "math-algebra"));
    }

    // The fixture stores a single session, so the last one is its own.
    const SessionRecord& record() const { return model->records().store().sessions.back(); }
};

} // namespace

TEST(AppModelPhases, SpansComeFromUptimeNotTheWallClock)
{
    Session session;
    auto& model = *session.model;

    // This call only opens a stretch. The next one closes it with 50 - 50 = 0 seconds, which is
    // not worth a span, but still moves the start to Date(1001), as the span below shows.
    model.practice().setStudyPhase(StudyPhase::answering, Date(1000), 50);
    model.practice().setStudyPhase(StudyPhase::answering, Date(1001), 50); // no time passed: nothing
    EXPECT_TRUE(model.records().store().timeSpans.empty());

    // An hour asleep: the wall clock moved 3630 s, the machine was awake 30 s.
    model.practice().setStudyPhase(StudyPhase::reviewing, Date(4631), 80);
    // The span gets 80 - 50 = 30 seconds, although its dates lie 4631 - 1001 = 3630 seconds apart.
    ASSERT_EQ(model.records().store().timeSpans.size(), 1u);
    const auto& span = model.records().store().timeSpans[0];
    EXPECT_EQ(span.sessionID, session.id);
    EXPECT_EQ(span.questionID, "q1");
    EXPECT_EQ(span.phase, StudyPhase::answering);
    EXPECT_EQ(span.startedAt, Date(1001));
    EXPECT_EQ(span.endedAt, Date(4631));
    EXPECT_EQ(span.seconds, 30);

    // An uptime that went backwards counts as no time.
    model.practice().setStudyPhase(StudyPhase::paused, Date(5000), 10);
    // The difference is 10 - 80 = -70, so no span is added, yet the paused phase now counts from
    // uptime 10.
    EXPECT_EQ(model.records().store().timeSpans.size(), 1u);

    // No phase: the last stretch is recorded, then nothing until a phase is set.
    model.practice().hideQuestion();
    model.practice().setStudyPhase(std::nullopt, Date(5010), 20);
    ASSERT_EQ(model.records().store().timeSpans.size(), 2u);
    EXPECT_EQ(model.records().store().timeSpans[1].phase, StudyPhase::paused);
    EXPECT_EQ(model.records().store().timeSpans[1].questionID, "q1");
    // The 180 seconds since uptime 20 had no phase and are dropped. The new stretch has no
    // question either, because none is on screen when it begins.
    model.practice().setStudyPhase(StudyPhase::waiting, Date(5100), 200);
    EXPECT_EQ(model.records().store().timeSpans.size(), 2u);
    EXPECT_EQ(model.practice().phaseQuestionID(), std::nullopt);
}

TEST(AppModelPhases, WithoutASessionOnlyThePhaseMoves)
{
    Session session;
    auto& model = *session.model;
    // Forgetting the session leaves the question on screen, which is why the phase still names q1
    // below.
    model.practice().forgetSession();
    model.practice().setStudyPhase(StudyPhase::answering, Date(10), 10);
    model.practice().setStudyPhase(StudyPhase::waiting, Date(20), 40);
    // The stretch lasted 40 - 10 = 30 seconds, but without a session there is nothing to book it
    // on.
    EXPECT_TRUE(model.records().store().timeSpans.empty());
    EXPECT_EQ(model.practice().phase(), StudyPhase::waiting);
    EXPECT_EQ(model.practice().phaseStartedAt(), Date(20));
    EXPECT_EQ(model.practice().phaseUptime(), 40);
    EXPECT_EQ(model.practice().phaseQuestionID(), "q1");
}

TEST(AppModelPhases, OneHeartbeatHowEverOftenItIsStarted)
{
    Session session;
    auto& model = *session.model;
    model.sessionFlow().startHeartbeat();
    model.sessionFlow().startHeartbeat();
    // Two live tickers would send two heartbeats per interval, so a repeated start must still
    // leave a single one.
    const auto tickers = session.bed.clock->running("heartbeat");
    ASSERT_EQ(tickers.size(), 1u);
    EXPECT_EQ(tickers[0]->milliseconds(), 15000);

    // Each tick is one heartbeat.
    session.bed.pass(15);
    // Firing by hand stands in for the timer. The tick takes its date from the bed's clock, which
    // the next check compares.
    session.bed.clock->fire("heartbeat");
    EXPECT_EQ(session.record().lastSeenAt, session.bed.clock->date);
}

TEST(AppModelPhases, HeartbeatCutsTheSpanCheckpointsAndProvesTheSessionAlive)
{
    Session session;
    auto& model = *session.model;
    auto& clock = *session.bed.clock;
    // The heartbeat reads uptime from this clock, whereas setStudyPhase is handed it, so both must
    // start from 100 for the difference to make sense.
    clock.awake = 100;
    model.practice().setStudyPhase(StudyPhase::answering, Date(1000), 100);
    model.practice().setChoice(2);
    model.practice().setAnswerText("draft");

    clock.awake = 115;
    model.sessionFlow().updateHeartbeat(Date(1015));
    ASSERT_EQ(model.records().store().timeSpans.size(), 1u);
    // 115 - 100 = 15 seconds are booked and the answering phase simply goes on. Cutting the span
    // at each tick means a crash can lose only the time since the last one.
    EXPECT_EQ(model.records().store().timeSpans[0].seconds, 15);
    EXPECT_EQ(model.practice().phase(), StudyPhase::answering);
    EXPECT_EQ(session.record().lastSeenAt, Date(1015));
    ASSERT_TRUE(session.record().practiceCheckpoint);
    EXPECT_EQ(session.record().practiceCheckpoint->question.id, "q1");
    EXPECT_EQ(session.record().practiceCheckpoint->choice, 2);
    EXPECT_EQ(session.record().practiceCheckpoint->text, "draft");
    EXPECT_FALSE(session.record().practiceCheckpoint->submitted);
    // Read back from disk, since recovery after a crash has nothing else to go by.
    const auto saved = session.bed.readRecords();
    EXPECT_EQ(saved->sessions.back().lastSeenAt, Date(1015));
    EXPECT_EQ(saved->timeSpans.size(), 1u);

    // Not active, or the record closed: the tick does nothing.
    model.sessionGuard().didUnlock();
    // Uptime moves on before the tick, so a tick that was not ignored would add a second span and
    // give itself away.
    clock.awake = 130;
    model.sessionFlow().updateHeartbeat(Date(1030));
    // Locked again, so that the closed record is the only reason left for ignoring the next tick.
    model.sessionGuard().didLock();
    model.records().change([](learnapp::RecordsEdit& s) { s.sessions.back().endedAt = Date(1031); });
    model.sessionFlow().updateHeartbeat(Date(1045));
    EXPECT_EQ(model.records().store().timeSpans.size(), 1u);
    EXPECT_EQ(session.record().lastSeenAt, Date(1015));
}

TEST(AppModelPhases, CheckpointOfAMockStoresTheAnswerOfItsSlot)
{
    // Only the blueprint is filled in: the checkpoint needs a current slot to file the answer
    // under, not the paper's questions.
    ExamPaper paper;
    paper.blueprint = ExamBlueprints::papers("0580", CourseTier::extended).at(0);
    MockSession mock(paper, Date(0));
    Session session(mock);
    auto& model = *session.model;
    model.practice().setAnswerText("x = 3");

    model.sessionFlow().saveCheckpoint();
    const auto& running = *session.record().mock;
    ASSERT_TRUE(running.answers.contains(running.currentSlot));
    EXPECT_EQ(running.answers.at(running.currentSlot).text, "x = 3");
    // A mock's answers live in the mock itself, so no practice checkpoint is written beside them.
    EXPECT_FALSE(session.record().practiceCheckpoint);

    // A handed-in paper keeps its answers.
    model.records().change([](learnapp::RecordsEdit& s) { s.sessions.back().mock->completedAt = Date(5); });
    model.practice().setAnswerText("changed");
    model.sessionFlow().saveCheckpoint();
    // The screen already says "changed", but once completedAt is set the checkpoint no longer
    // copies it into the slot.
    EXPECT_EQ(session.record().mock->answers.at(running.currentSlot).text, "x = 3");
}

TEST(AppModelPhases, ChangesOfOneTurnArePublishedOnce)
{
    Session session;
    auto& model = *session.model;
    // Phase, answer text and audit log each change the model, yet observers are told once, after
    // the turn.
    const int signals = testsupport::deliveredChanges(model, [&] {
        model.practice().setStudyPhase(StudyPhase::answering, Date(1), 1);
        model.practice().setAnswerText("a");
        model.appendAudit(AuditKind::systemWake, "");
    });
    EXPECT_EQ(signals, 1);
}
