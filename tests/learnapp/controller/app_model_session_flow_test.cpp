/*
 * Walks a focus session through submit, next question, interruption, resume and exit request, and
 * checks both the live model and the saved records. Each step depends on the state left by the one
 * before: the open password gate blocks resuming, and closing it allows the resume. The test stops
 * at the gate without typing a password, so the session is still open at the end.
 */
#include "learnapp/controller/session/session_end_controller.hpp"
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::waitUntil;

// One supervised session from the start button to the exit request, as the screens drive it.
TEST(AppModelSessionFlow, StartSubmitNextInterruptionResumeAndExitRequest)
{
    testsupport::PracticeFixture practice;
    auto& model = *practice;
    ASSERT_TRUE(practice.startWith(testsupport::demoChoice("q1")));
    ASSERT_TRUE(model.session().running());

    model.practice().setChoice(1);
    model.sessionFlow().submit();
    practice.provider->answer(testsupport::demoWritten("w2"));
    model.sessionFlow().next();
    ASSERT_TRUE(waitUntil([&] { return !model.session().busy(); }));
    EXPECT_EQ(model.practice().question()->id, "w2");

    // Half an answer typed before the interruption; it must still be there after the resume.
    model.practice().setAnswerText("半句");
    practice.lock.reportInterrupted("评估会话被系统中断");
    model.sessionGuard().requestExit(false); // ending early still needs the administrator
    EXPECT_EQ(model.gateController().gate(), AppModel::Gate::exit);
    model.sessionGuard().requestResume(); // not while the password sheet is open
    EXPECT_FALSE(model.session().resuming());

    model.gateController().close();
    model.sessionGuard().requestResume();
    // Resuming finishes asynchronously, so the interrupted flag can't be checked straight after
    // the request.
    ASSERT_TRUE(waitUntil([&] { return !model.session().resuming(); }));
    EXPECT_FALSE(model.session().interrupted());
    EXPECT_EQ(model.practice().writtenAnswer(), "半句");
    model.sessionFlow().submit();
    EXPECT_TRUE(model.practice().submitted());

    model.sessionGuard().requestExit(true);
    EXPECT_EQ(model.gateController().gate(), AppModel::Gate::exit);
    EXPECT_TRUE(model.sessionEnd().quitAfterUnlock());
    EXPECT_EQ(*practice.bed.terminations, 0);

    const auto saved = practice.bed.readRecords();
    // One attempt for q1 and one for w2; the exit request adds neither an attempt nor an audit
    // event.
    EXPECT_EQ(saved->attempts.size(), 2u);
    std::vector<AuditKind> kinds;
    for (const auto& event : saved->auditEvents) kinds.push_back(event.kind);
    EXPECT_EQ(kinds,
              (std::vector<AuditKind>{AuditKind::sessionStarted, AuditKind::assessmentInterrupted, AuditKind::sessionResumed}));
    // The record keeps its interrupted mark after the resume, unlike the live session's flag.
    EXPECT_TRUE(saved->sessions.back().interrupted);
    EXPECT_FALSE(saved->sessions.back().endedAt);
}
