/*
 * Checks what next() does with the question that follows an answered one. The source is a fake
 * that replies only when told to: pressNext() returns once the request has reached it, the test
 * may then change the session, answer() or fail() delivers the result, and settled() waits for the
 * controller to take it in. What happens between request and reply decides whether the new
 * question is shown, shown paused, dropped or replaced by an error.
 */
#include "learnkit/support/study_error.hpp"
#include "support/cloud_check.hpp"
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::demoChoice;
using testsupport::PracticeFixture;
using testsupport::waitUntil;

namespace {

// A session whose first question was answered and submitted.
struct Reviewing : PracticeFixture {
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. The start already asks the source once, so the first next() is its second
    // request.
    Reviewing()
    {
        EXPECT_TRUE(startWith(demoChoice("q1")));
        model->practice().setChoice(1);
        model->submit();
        EXPECT_TRUE(model->practice().submitted());
    }

    // Presses next and waits until the source was asked.
    bool pressNext()
    {
        // Read before next(): the fetch runs on another thread, and a count taken afterwards might
        // already include it, leaving the wait to time out.
        const auto asked = provider->callCount();
        model->next();
        return waitUntil([&] { return provider->callCount() > asked; });
    }
    // Call it after answer() or fail(); until the source replies, the controller stays busy.
    bool settled()
    {
        return waitUntil([&] { return !model->busy(); });
    }
};

} // namespace

TEST(AppModelNext, TheNextQuestionReplacesTheAnsweredOneAndIsCheckpointed)
{
    Reviewing practice;
    auto& model = *practice;
    // A question voided in this session must be passed to the source as one to reject, apart from
    // the question on screen.
    model.records().change([&](learnapp::RecordsEdit& s) {
        s.auditEvents.emplace_back(model.practice().sessionID(), AuditKind::questionVoided, "", Date(1), std::nullopt,
                                   std::string("qv"));
    });
    // Sets the time the new question is shown apart from that of the first.
    practice.bed.clock->date = practice.bed.clock->date + 50;

    ASSERT_TRUE(practice.pressNext());
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.practice().phase(), StudyPhase::waiting);
    // Index 0 was the request made by the start.
    const auto call = practice.provider->call(1);
    EXPECT_EQ(call.chapterIDs, model.selection().selected());
    EXPECT_EQ(call.excluding, "q1");
    EXPECT_EQ(call.rejecting, std::set<std::string>{"qv"});
    model.next(); // a second press while the first fetch runs
    // One request from the start and one from the first press; the second press adds none.
    EXPECT_EQ(practice.provider->callCount(), 2u);

    practice.provider->answer(testsupport::generatedQuestion());
    ASSERT_TRUE(practice.settled());
    EXPECT_EQ(model.practice().question(), testsupport::generatedQuestion());
    // From here on, nothing of the answer to q1 may remain, or it would count for the new
    // question.
    EXPECT_FALSE(model.practice().choice());
    EXPECT_EQ(model.practice().writtenAnswer(), "");
    EXPECT_FALSE(model.practice().submitted());
    EXPECT_FALSE(model.practice().currentAttemptID());
    EXPECT_EQ(model.practice().questionShownAt(), practice.bed.clock->date);
    EXPECT_EQ(model.practice().phase(), StudyPhase::answering);
    const auto saved = practice.bed.readRecords();
    EXPECT_EQ(saved->sessions.back().practiceCheckpoint, (PracticeCheckpoint::unanswered(testsupport::generatedQuestion())));
    // Two questions were asked but one is archived: the demo question q1 is not kept there.
    EXPECT_EQ(saved->questionArchive.size(), 1u);
    EXPECT_EQ(testsupport::cloudCheckFailure(*saved), ""); // the practice and its archived AI question
}

TEST(AppModelNext, DoesNothingUntilTheAnswerIsSubmittedOrWhileTheSessionCannotMove)
{
    struct Case {
        std::string name;
        std::function<void(AppModel&)> prepare;
        // The start accounts for 1; the busy case presses next itself and so reaches 2.
        std::size_t fetches; // asked of the source before the refused next()
        std::optional<StudyPhase> phase;
    };
    const Case cases[] = {
        {"not submitted", [](AppModel& m) { testsupport::AppModelTestBed::setSubmitted(m, false); }, 1, StudyPhase::reviewing},
        {"busy", [](AppModel& m) { m.next(); }, 2, StudyPhase::waiting},
        {"interrupted", [](AppModel& m) { m.assessmentInterrupted("评估会话被中断。"); }, 1, StudyPhase::paused},
        {"no session", [](AppModel& m) { m.didUnlock(); }, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        Reviewing practice;
        c.prepare(*practice);
        // Taken after prepare, which may renew the generation itself; only a change made by the
        // refused next() should fail the test.
        const auto token = practice->practice().generation();
        practice->next();
        // Gives a fetch started by mistake time to reach the source, since a count read at once
        // could miss it.
        testsupport::spin(20);
        // A fetch already under way reaches the source on its own thread.
        testsupport::waitUntil([&] { return practice.provider->callCount() >= c.fetches; });
        EXPECT_EQ(practice.provider->callCount(), c.fetches) << c.name;
        EXPECT_EQ(practice->practice().generation(), token) << c.name;
        EXPECT_EQ(practice->practice().phase(), c.phase) << c.name;
    }
}

TEST(AppModelNext, AFailedFetchShowsItsErrorAndLeavesTheAnsweredQuestion)
{
    for (const bool ended : {false, true}) {
        Reviewing practice;
        auto& model = *practice;
        ASSERT_TRUE(practice.pressNext());
        // Ending the session does not cancel the open request, so its error still arrives and is
        // shown in both runs.
        if (ended) model.didUnlock(); // the administrator ended the session meanwhile
        practice.provider->fail(StudyError::service("没有取得未作废的新题，请管理员检查所选章节题库。"));
        ASSERT_TRUE(practice.settled());
        EXPECT_EQ(model.message(), "没有取得未作废的新题，请管理员检查所选章节题库。") << ended;
        EXPECT_EQ(model.practice().question()->id, "q1");
        // The end cleared the answer state and closed the phase; the question stays on screen.
        EXPECT_EQ(model.practice().submitted(), !ended);
        EXPECT_EQ(model.practice().phase(), ended ? std::nullopt : std::optional(StudyPhase::reviewing));
    }
}

TEST(AppModelNext, AQuestionForASessionThatMovedOnIsDropped)
{
    // Both events happen after the request and before the reply, so the question was asked for by
    // a session state that no longer holds.
    const std::vector<std::pair<std::string, std::function<void(PracticeFixture&)>>> cases{
        {"ended", [](PracticeFixture& p) { p->didUnlock(); }},
        {"interrupted", [](PracticeFixture& p) { p.lock.reportInterrupted("评估会话被系统中断"); }},
    };
    for (const auto& [name, moveOn] : cases) {
        Reviewing practice;
        auto& model = *practice;
        ASSERT_TRUE(practice.pressNext());
        moveOn(practice);
        // Taken after moveOn, because ending or interrupting the session changes the records by
        // itself.
        const auto before = practice.recordsText();
        practice.provider->answer(demoChoice("late"));
        // Busy must be released even though the question is thrown away, or next() would stay
        // blocked.
        ASSERT_TRUE(practice.settled()) << name;
        EXPECT_EQ(model.practice().question()->id, "q1") << name;
        EXPECT_EQ(practice.recordsText(), before) << name;
        EXPECT_FALSE(model.message()) << name;
    }
}

TEST(AppModelNext, AQuestionArrivingAfterFocusWasLostStartsPaused)
{
    Reviewing practice;
    ASSERT_TRUE(practice.pressNext());
    // Unlike an interruption, a focus warning does not make the reply stale: the question is
    // accepted, but its phase is paused and not answering.
    practice->practice().warnFocus(std::optional<std::string>("离开前台"));
    practice.provider->answer(demoChoice("q2"));
    ASSERT_TRUE(practice.settled());
    EXPECT_EQ(practice->practice().question()->id, "q2");
    EXPECT_EQ(practice->practice().phase(), StudyPhase::paused);
}

TEST(AppModelNext, AFailedSaveKeepsTheCheckpointAndArchiveAsBefore)
{
    Reviewing practice;
    auto& model = *practice;
    ASSERT_TRUE(practice.pressNext());
    // Broken only now, so the checkpoint of the submitted q1 is already saved.
    practice.bed.breakWrites(practice.bed.recordsFile());
    // A generated question would change both the checkpoint and the archive, so both have to be
    // undone when the save fails.
    practice.provider->answer(testsupport::generatedQuestion());
    ASSERT_TRUE(practice.settled());
    EXPECT_EQ(model.practice().question()->id, "q1");
    EXPECT_TRUE(model.practice().submitted());
    ASSERT_TRUE(model.message());
    EXPECT_EQ(model.practice().phase(), StudyPhase::reviewing);
    EXPECT_TRUE(model.store().questionArchive.empty());
    // The record in memory must match the question still on screen: q1, with its answer submitted.
    EXPECT_EQ(practice.record().practiceCheckpoint->question.id, "q1");
    EXPECT_TRUE(practice.record().practiceCheckpoint->submitted);
}
