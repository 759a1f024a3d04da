/*
 * Submits answers through the app model and checks the places where an answer leaves its mark: the
 * records in memory, the records file on disk and the practice state on screen. Each test starts
 * from the Answering fixture, which opens a session and then moves the clocks on, so the answering
 * time is known beforehand. The tests go from a graded choice, through submissions that must do
 * nothing and written answers with a drawing, to a save that fails and is tried again.
 */
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::demoChoice;
using testsupport::demoWritten;
using testsupport::PracticeFixture;

namespace {

// Compared for equality only, so it need not be a whole image.
const json::Bytes drawing{{0x89, 'P', 'N', 'G'}};
const std::string emptyAnswer = "请输入答案（最多 20000 字符）。";

// An active focus session on `first`, answering since uptime 100.
struct Answering : PracticeFixture {
    explicit Answering(const Question& first = demoChoice())
    {
        bed.clock->awake = 100;
        // A constructor cannot use ASSERT_TRUE, which returns from the function it stands in, so a
        // failed start is reported and the test body still runs.
        EXPECT_TRUE(startWith(first));
        // Uptime moves on by 30 while the date moves by 31. An answerSeconds of 30 therefore shows
        // that the length is taken from uptime and not from the date.
        bed.clock->awake = 130;
        bed.clock->date = bed.clock->date + 31;
    }
};

} // namespace

TEST(AppModelSubmission, AChoiceIsGradedStoredAndCheckpointedTogether)
{
    Answering practice;
    auto& model = *practice;
    model.practice().setChoice(1);
    model.sessionFlow().submit();

    // Fatal on failure, because the next line indexes the first attempt.
    ASSERT_EQ(model.records().store().attempts.size(), 1u);
    const auto& attempt = model.records().store().attempts[0];
    EXPECT_EQ(attempt.sessionID, *model.practice().sessionID());
    EXPECT_EQ(attempt.selectedIndex, 1);
    EXPECT_TRUE(attempt.correct);
    EXPECT_EQ(attempt.date, practice.bed.clock->date);
    EXPECT_EQ(attempt.purpose, "independent");
    EXPECT_EQ(attempt.answerSeconds, 30);
    EXPECT_FALSE(attempt.drawingPNG);
    EXPECT_TRUE(model.practice().submitted());
    EXPECT_EQ(model.practice().currentAttemptID(), attempt.id);
    EXPECT_EQ(model.practice().phase(), StudyPhase::reviewing);
    EXPECT_FALSE(model.navigation().message());

    // Read back from disk, so the checks below cover what was written and not just what is in
    // memory.
    const auto saved = practice.bed.readRecords();
    ASSERT_EQ(saved->attempts.size(), 1u);
    EXPECT_EQ(saved->sessions.back().lastSeenAt, practice.bed.clock->date);
    // The checkpoint carries the id of the stored attempt, which ties the saved session to the
    // saved answer.
    EXPECT_EQ(saved->sessions.back().practiceCheckpoint,
              (PracticeCheckpoint{demoChoice(), 1, "", std::nullopt, true, attempt.id}));

    model.sessionFlow().submit(); // already submitted
    EXPECT_EQ(model.records().store().attempts.size(), 1u);
}

TEST(AppModelSubmission, NothingHappensWithoutAValidChoiceOrOutsideAnAnsweringSession)
{
    // While the next question is fetched the answer is already submitted, so that is no case here.
    struct Case {
        std::string name;
        std::function<void(AppModel&)> prepare;
        // The phase expected after the submission. It is empty when the session has no phase left.
        std::optional<StudyPhase> phase = StudyPhase::answering;
    };
    // Choice 3 is the first one past the end: 1 and 2 are accepted by other tests in this suite, 3
    // is refused here.
    const Case cases[] = {
        {"no choice", [](AppModel&) {}},
        {"below", [](AppModel& m) { m.practice().setChoice(-1); }},
        {"one past", [](AppModel& m) { m.practice().setChoice(3); }},
        {"interrupted",
         [](AppModel& m) {
             m.practice().setChoice(1);
             // The choice set before it is a valid one, so the refusal can come only from the
             // interruption.
             m.sessionGuard().assessmentInterrupted("评估会话被中断。");
         },
         StudyPhase::paused},
        {"inactive",
         [](AppModel& m) {
             m.practice().setChoice(1);
             m.sessionGuard().didUnlock();
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        Answering practice;
        c.prepare(*practice);
        practice->sessionFlow().submit();
        EXPECT_TRUE(practice->records().store().attempts.empty()) << c.name;
        EXPECT_FALSE(practice->practice().submitted()) << c.name;
        // These submissions are ignored in silence, unlike a blank written answer, which brings up
        // a message.
        EXPECT_FALSE(practice->navigation().message()) << c.name;
        EXPECT_EQ(practice->practice().phase(), c.phase) << c.name;
    }
}

TEST(AppModelSubmission, AWrittenAnswerMayBeADrawingAloneButNeverBlankText)
{
    struct Case {
        std::string text;
        bool drawn;
        std::optional<std::string> stored; // absent: refused
    };
    // A drawing stands in for text only when the text is empty: "" with a drawing is stored as the
    // placeholder, while three spaces with the same drawing are refused.
    const std::vector<Case> cases{
        {"", true, "[附作图答案]"},
        {"", false, std::nullopt},
        {"   ", true, std::nullopt},
        {"面积是 12", true, "面积是 12"},
    };
    for (const auto& c : cases) {
        Answering practice(demoWritten());
        auto& model = *practice;
        model.practice().setAnswerText(c.text);
        if (c.drawn) model.practice().setDrawing(drawing);
        model.sessionFlow().submit();

        if (!c.stored) {
            EXPECT_EQ(model.navigation().message(), emptyAnswer) << c.text;
            EXPECT_TRUE(model.records().store().attempts.empty());
            EXPECT_FALSE(model.practice().submitted());
            EXPECT_EQ(model.practice().phase(), StudyPhase::answering);
            continue;
        }
        ASSERT_EQ(model.records().store().attempts.size(), 1u) << c.text;
        const auto& attempt = model.records().store().attempts[0];
        EXPECT_EQ(attempt.responseText, c.stored);
        EXPECT_EQ(attempt.drawingPNG, drawing);
        // A written answer is stored without points, as nothing has marked it yet.
        EXPECT_FALSE(attempt.earnedPoints);
        // The checkpoint keeps the text box as it was, not the placeholder.
        EXPECT_EQ(practice.record().practiceCheckpoint->text, c.text);
        EXPECT_EQ(practice.record().practiceCheckpoint->drawingPNG, drawing);
    }
}

TEST(AppModelSubmission, AFailedSaveKeepsTheAnswerOnScreenForAnotherTry)
{
    Answering practice;
    auto& model = *practice;
    // A copy taken before the choice is set, to compare with the checkpoint after the failed save.
    const auto before = practice.record();
    model.practice().setChoice(2);
    // Broken after the session has started, so the first save to fail is the one made by submit().
    practice.bed.breakWrites(practice.bed.recordsFile());
    model.sessionFlow().submit();

    ASSERT_TRUE(model.navigation().message());
    EXPECT_TRUE(model.navigation().message()->starts_with("答题记录保存失败，请重试：")) << *model.navigation().message();
    EXPECT_TRUE(model.records().store().attempts.empty());
    EXPECT_EQ(practice.record().practiceCheckpoint, before.practiceCheckpoint);
    EXPECT_FALSE(model.practice().submitted());
    EXPECT_EQ(model.practice().choice(), 2);
    EXPECT_EQ(model.practice().phase(), StudyPhase::answering);
    // The phase starts anew at the present date, since the 30 seconds before it are booked as a
    // time span, checked below.
    EXPECT_EQ(model.practice().phaseStartedAt(), practice.bed.clock->date);
    // The answering time already spent is kept.
    const auto& spans = model.records().store().timeSpans;
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.back().phase, StudyPhase::answering);
    EXPECT_EQ(spans.back().seconds, 30);

    practice.bed.repairWrites(practice.bed.recordsFile());
    // The choice is not set again: the retry submits the 2 that was kept on screen.
    model.sessionFlow().submit();
    EXPECT_TRUE(model.practice().submitted());
    EXPECT_EQ(practice.bed.readRecords()->attempts.size(), 1u);
}
