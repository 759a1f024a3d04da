/*
 * Covers the end of a running mock exam: a hand-in by the student through finishMock, or one by
 * the clock through tick and checkExamDeadline. A test puts a paper into the bed, saves answers
 * slot by slot, ends the exam, then reads back the session, its attempts, the status text and the
 * messages. Tests set the clock or pass dates themselves, so a deadline is reached without
 * waiting. A hand-in that is refused or fails must leave the records as they were, which several
 * tests check by comparing their text before and after.
 */
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/mock_exam_test_bed.hpp"

#include <gtest/gtest.h>

namespace {

using namespace learnkit;
using namespace testsupport;

class MockHandInTest : public testing::Test {
protected:
    void start(const ExamPaper& paper)
    {
        bed.learning.clock = Date(10000);
        bed.mock.startMock(paper);
        // A failed ASSERT_TRUE leaves only this helper, so the calling test still runs on after a
        // start that went wrong.
        ASSERT_TRUE(bed.flags.active);
    }
    // A running mock of a paper the start would refuse, written as its start leaves it.
    void runByHand(const ExamPaper& paper)
    {
        bed.learning.clock = Date(10000);
        SessionRecord record({"c"}, "模拟考试 · x", "focus", std::nullopt);
        record.mock = MockSession(paper, Date(10000));
        bed.learning.change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(record); });
        bed.flags.active = true;
        // The flags must name the record just stored, since attempts are expected to carry this id
        // after the hand-in.
        bed.flags.sessionID = record.id;
        bed.screen = {paper.questions.at(record.mock->currentSlot), {}};
    }
    // Saves an answer for a slot as the student would: go there, write, come back.
    void answer(const std::string& slot, ExamAnswer answer)
    {
        // saveMockDraft takes no slot and stores what is on screen for the slot being shown, so
        // the navigation has to come before the answer is put there.
        bed.mock.navigateMock(slot);
        bed.screen.answer = std::move(answer);
        ASSERT_TRUE(bed.mock.saveMockDraft());
    }
    const MockSession& mock() const { return bed.storedMock(); }
    // Reads the saved file, not the records in memory, so a count taken from it also proves that
    // the hand-in was written.
    std::vector<Attempt> attempts() const { return bed.learning.onDisk().attempts; }
    // Goes from slot to question id to attempt. The slot must already have an attempt, because the
    // search result is dereferenced unchecked, and the reference holds only until the attempts in
    // memory change.
    const Attempt& attemptFor(const std::string& slot) const
    {
        const auto& id = mock().paper.questions.at(slot).id;
        const auto& all = bed.learning.records.attempts;
        return *std::find_if(all.begin(), all.end(), [&](const Attempt& a) { return a.questionID == id; });
    }

    MockExamTestBed bed;
};

TEST_F(MockHandInTest, AManualHandInNeedsAValidChoice)
{
    start(optionalPaper());
    // One chosen question is too few here; the choice becomes valid with the third, once Q3 and Q4
    // are added below.
    bed.mock.toggleMockOption("Q2");
    const auto before = bed.recordsText();
    bed.mock.finishMock(false, Date(10100));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"请按要求选择选答题后交卷。"});
    EXPECT_EQ(bed.recordsText(), before);

    bed.mock.toggleMockOption("Q3");
    bed.mock.toggleMockOption("Q4");
    bed.flags.interrupted = true; // a valid choice, but only the clock hands in an interrupted paper
    bed.mock.finishMock(false, Date(10100));
    // The second message comes from the interrupted paper, so the refusal is told to the student
    // and not silent.
    EXPECT_EQ(bed.messages().size(), 2u);
    EXPECT_FALSE(mock().completedAt);
}

TEST_F(MockHandInTest, TheClockFillsEachGroupAnsweredFirstThenInOrder)
{
    start(optionalPaper());
    // Sets up one slot for each rule: Q4 is chosen by hand, Q5 has an answer but is not chosen,
    // and Q2 has neither. Filling up to three keeps Q4, takes Q5 for its answer, then Q2 as the
    // first one left in order.
    answer("Q5", ExamAnswer("my answer"));
    bed.mock.navigateMock("Q1");
    bed.mock.toggleMockOption("Q4"); // chosen before: kept
    bed.learning.clock = mock().deadline;
    bed.mock.tick();

    EXPECT_EQ(mock().selectedOptions, (std::set<std::string>{"Q2", "Q4", "Q5"}));
    EXPECT_EQ(mock().completedAt, mock().deadline);
    EXPECT_EQ(attempts().size(), 4u); // Q1 and three chosen
    EXPECT_EQ(bed.aiStatus, "考试时间结束，已自动交卷。书面题等待评分/复核。");
    // Once handed in, the exam clock stops and both question and phase are cleared, so a later
    // tick finds no running exam.
    EXPECT_FALSE(bed.mock.examClockRunning());
    EXPECT_EQ(bed.screen.question, std::nullopt);
    EXPECT_EQ(bed.phase, std::nullopt);
}

TEST_F(MockHandInTest, EveryCountedSlotBecomesOneAttempt)
{
    auto paper = paperOf("0580", CourseTier::extended, 0);
    // Q3 is turned into a choice question whose right option is index 2, so one paper holds both
    // written and choice slots.
    paper.questions.at("Q3").options = {"A", "B", "C", "D"};
    paper.questions.at("Q3").correctIndex = 2;
    paper.questions.at("Q3").response = std::nullopt;
    paper.questions.at("Q4") = paper.questions.at("Q3");
    // The copies need ids of their own: attemptFor searches by question id and would return the
    // first match for all of them.
    paper.questions.at("Q4").id = "q4";
    paper.questions.at("Q5") = paper.questions.at("Q3");
    paper.questions.at("Q5").id = "q5";
    paper.questions.at("Q6") = paper.questions.at("Q3");
    paper.questions.at("Q6").id = "q6";
    runByHand(paper);
    const json::Bytes drawing{{9, 9}};
    // Each slot gets a different kind of answer: Q1 blank space, Q2 a drawing alone, Q3 the right
    // option, Q4 and Q5 a drawing or a note without an option, Q7 text with space around it. Q6 is
    // left untouched.
    answer("Q1", ExamAnswer(" \n \t"));
    answer("Q2", ExamAnswer("", std::nullopt, drawing));
    answer("Q3", ExamAnswer("", 2));
    answer("Q4", ExamAnswer("", std::nullopt, drawing));
    answer("Q5", ExamAnswer("a note"));
    answer("Q7", ExamAnswer("  y = 3 \n"));
    // The voided slot is written straight into the stored session, as the last step before the
    // hand-in counts the slots.
    bed.learning.change([&](learnapp::RecordsEdit& s) { s.sessions.back().mock->voidedSlots = {"Q8"}; });
    bed.mock.finishMock(false, Date(10500));
    EXPECT_TRUE(bed.messages().empty());

    const auto& written = attemptFor("Q1");
    EXPECT_EQ(written.responseText, "[未作答]");
    // Zero is a mark, unlike an empty value: a blank written answer is settled at once and does
    // not wait for marking.
    EXPECT_EQ(written.earnedPoints, 0);
    EXPECT_EQ(written.gradingStatus, "unanswered");
    EXPECT_EQ(written.gradingNote, "模拟卷未作答，按该组件总分计入零分。");
    EXPECT_EQ(written.gradedAt, Date(10500));

    // A drawing alone counts as an answer. It gets a placeholder text and no points yet, which is
    // how the step below finds it as waiting.
    EXPECT_EQ(attemptFor("Q2").responseText, "[附作图答案]");
    EXPECT_EQ(attemptFor("Q2").drawingPNG, drawing);
    EXPECT_FALSE(attemptFor("Q2").earnedPoints);
    EXPECT_TRUE(attemptFor("Q3").correct);
    EXPECT_FALSE(attemptFor("Q4").correct); // a drawing but no option: wrong, not unanswered
    EXPECT_EQ(attemptFor("Q4").drawingPNG, drawing);
    EXPECT_FALSE(attemptFor("Q4").gradingStatus);
    EXPECT_FALSE(attemptFor("Q5").correct);
    EXPECT_FALSE(attemptFor("Q6").correct);
    EXPECT_EQ(attemptFor("Q6").gradingStatus, "unanswered");
    EXPECT_EQ(attemptFor("Q7").responseText, "y = 3");

    const auto& all = bed.learning.records.attempts;
    EXPECT_EQ(all.size(), paper.blueprint.slots.size() - 1); // the voided slot has none
    for (const auto& a : all) {
        EXPECT_EQ(a.sessionID, *bed.flags.sessionID);
        EXPECT_EQ(a.date, Date(10500));
        EXPECT_EQ(a.purpose, "independent");
    }
    EXPECT_EQ(bed.aiStatus, "已交卷。书面题等待评分/复核。");
    EXPECT_FALSE(bed.mock.mockScore()); // written answers await marking

    // Once marked, the voided slot still counts in the full marks.
    bed.learning.change([](learnapp::RecordsEdit& s) {
        // Picks the attempts that have a text but no points. Q1 holds a zero already and is passed
        // over, which leaves Q2 and Q7 with one point each.
        for (std::size_t i = 0; i < s.attempts.size(); ++i)
            if (s.attempts.at(i).responseText && !s.attempts.at(i).earnedPoints) s.attempts[i].earnedPoints = 1;
    });
    ASSERT_TRUE(bed.mock.mockScore());
    // The 2.0 is Q2 and Q7 at one point each, and Q3 adds its full points. The rest earned
    // nothing, and the divisor is the marks of the whole blueprint, Q8 included.
    EXPECT_DOUBLE_EQ(*bed.mock.mockScore(), (2.0 + paper.questions.at("Q3").points) * 100 / paper.blueprint.marks);

    bed.mock.finishMock(false, Date(10600)); // handed in already
    EXPECT_EQ(bed.learning.records.attempts.size(), all.size());
}

TEST_F(MockHandInTest, AChoiceOnlyPaperIsScoredAtOnce)
{
    for (const bool automatic : {false, true}) {
        // Each pass gets its own bed, so the automatic run does not meet the session finished by
        // the manual one.
        MockExamTestBed run;
        run.mock.startMock(choicePaper());
        run.type("", 2);
        // The manual hand-in comes just before the deadline and the automatic one exactly on it.
        run.mock.finishMock(automatic, run.storedMock().deadline + (automatic ? 0 : -1));
        EXPECT_EQ(run.aiStatus, std::string(automatic ? "考试时间结束，已自动交卷。" : "已交卷。") + "所有作答已评分。");
        ASSERT_TRUE(run.mock.mockScore());
        EXPECT_DOUBLE_EQ(*run.mock.mockScore(), 100.0 / 40); // only Q1 answered, and right
    }
}

TEST_F(MockHandInTest, AIMarkingIsNamedWhenItTakesTheAnswers)
{
    bed.aiMarking = true;
    start(paperOf("0580", CourseTier::extended, 0));
    answer("Q1", ExamAnswer("x = 4"));
    bed.mock.finishMock(false, Date(10100));
    EXPECT_EQ(bed.aiStatus, "已交卷。书面题正在自动批改。");
    // Only Q1 was answered, yet the counts match: blank attempts are passed on along with the
    // written one.
    EXPECT_EQ(bed.enqueued.size(), bed.learning.records.attempts.size());
}

TEST_F(MockHandInTest, AnInterruptedSessionHandsInWhatWasStored)
{
    start(paperOf("0580", CourseTier::extended, 0));
    answer("Q1", ExamAnswer("stored"));
    // This text is never saved as a draft. With the session interrupted, the hand-in must use the
    // stored answer and leave the screen alone.
    bed.type("on screen only");
    bed.flags.interrupted = true;
    // The deadline itself counts as time over: one step before it nothing happens, and on it the
    // paper is handed in.
    bed.mock.checkExamDeadline(mock().deadline - 1);
    EXPECT_FALSE(mock().completedAt);
    bed.mock.checkExamDeadline(mock().deadline);
    EXPECT_TRUE(mock().completedAt);
    EXPECT_EQ(attemptFor("Q1").responseText, "stored");
}

TEST_F(MockHandInTest, AFailedSaveLeavesTheMockOpenAndTheNextTickRetries)
{
    start(paperOf("0580", CourseTier::extended, 0));
    answer("Q1", ExamAnswer("x = 4"));
    // Keeps the working file, because putting it back is what undoes breakWrites later on.
    const auto good = bed.learning.file;
    const auto before = bed.recordsText();
    bed.learning.breakWrites();
    bed.learning.clock = mock().deadline;
    bed.mock.tick();
    EXPECT_EQ(bed.recordsText(), before);
    EXPECT_TRUE(bed.messages().back().starts_with("答案保存失败：")); // the draft save comes first
    EXPECT_TRUE(bed.mock.examClockRunning());

    // The draft is stored but the hand-in's own write fails.
    bed.learning.file = good;
    bed.flags.interrupted = true; // nothing more is saved before the hand-in
    bed.learning.breakWrites();
    bed.mock.tick();
    EXPECT_TRUE(bed.messages().back().starts_with("交卷保存失败："));
    // Still the text from before the first tick: neither failed try left attempts or a completion
    // time behind.
    EXPECT_EQ(bed.recordsText(), before);
    EXPECT_FALSE(mock().completedAt);
    EXPECT_TRUE(bed.mock.examClockRunning());

    bed.learning.file = good;
    // The clock still stands at the deadline, so a plain tick is enough to try again once writing
    // works.
    bed.mock.tick();
    EXPECT_TRUE(mock().completedAt);
    EXPECT_EQ(bed.learning.onDisk().attempts.size(), mock().paper.blueprint.slots.size());
}

TEST_F(MockHandInTest, AMissingQuestionFailsTheHandIn)
{
    auto paper = paperOf("0580", CourseTier::extended, 0);
    start(paper);
    // The question is removed after the start, while the blueprint keeps its slot, so the gap is
    // first met by the hand-in.
    bed.learning.change([](learnapp::RecordsEdit& s) { s.sessions.back().mock->paper.questions.erase("Q5"); });
    bed.flags.interrupted = true;
    const auto before = bed.recordsText();
    // The hand-in has to be automatic, since an interrupted paper is refused when the student
    // hands it in.
    bed.mock.finishMock(true, mock().deadline);
    EXPECT_EQ(bed.messages().back(), "交卷保存失败：模拟卷题目缺失。");
    // One missing question stops the whole hand-in; the other slots do not get attempts either.
    EXPECT_EQ(bed.recordsText(), before);
}

} // namespace
