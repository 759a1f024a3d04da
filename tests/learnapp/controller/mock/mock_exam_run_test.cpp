/*
 * Runs mock exams on a test bed with a settable clock and checks starting, saving drafts, moving
 * between questions and choosing optional ones. A start has to save the session record before it
 * locks down and runs the exam clock, so a failed save leaves nothing running. Later steps work on
 * that stored record, and they are checked in memory, on disk or on the screen. The flags in the
 * bed stand for the rest of the app and decide whether an action is let through.
 */
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/mock_exam_test_bed.hpp"

#include <gtest/gtest.h>

namespace {

using namespace learnkit;
using namespace testsupport;

class MockRunTest : public testing::Test {
protected:
    void start(const ExamPaper& paper)
    {
        bed.mock.startMock(paper);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(bed.flags.active);
    }
    const MockSession& mock() const { return bed.storedMock(); }

    MockExamTestBed bed;
};

TEST_F(MockRunTest, AStartSavesTheRecordThenLocksDownAndStartsTheClock)
{
    const auto paper = paperOf("0580", CourseTier::extended, 0); // every question of one chapter
    bed.goal = studyGoal(bed.student().id, "0580", CourseTier::extended);
    bed.learning.clock = Date(5000);
    start(paper);

    ASSERT_EQ(bed.locked.size(), 1u);
    // Read back from disk, since the record in memory alone wouldn't show that the start was
    // saved.
    const auto stored = bed.learning.onDisk();
    const auto& record = stored.sessions.at(0);
    EXPECT_EQ(record.id, bed.locked[0].id);
    EXPECT_EQ(record.source, "模拟考试 · 0580-P2");
    EXPECT_EQ(record.mode, "focus");
    EXPECT_EQ(record.chapterIDs, std::vector<std::string>{fixtureChapter("0580")});
    EXPECT_EQ(record.startedAt, Date(5000));
    EXPECT_EQ(record.lastSeenAt, Date(5000));
    EXPECT_EQ(record.studentID, bed.student().id);
    EXPECT_EQ(record.goalID, bed.goal->id);
    EXPECT_EQ(record.bootSessionID, bed.bootIdentifier());
    // The paper's 120 minutes are counted in seconds from the start: 5000 + 7200 = 12200.
    EXPECT_EQ(record.mock->deadline, Date(5000 + 120 * 60));
    EXPECT_EQ(record.mock->currentSlot, "Q1");
    EXPECT_EQ(bed.screen.question, paper.questions.at("Q1"));
    EXPECT_TRUE(bed.mock.examClockRunning());

    const auto daily = filledPaper(DailyPaperBlueprints::make("0580", CourseTier::extended, 30, {fixtureChapter("0580")}));
    // A second bed, because the first has an exam running and would refuse another start.
    MockExamTestBed other;
    other.mock.startMock(daily);
    ASSERT_EQ(other.learning.records.sessions.size(), 1u);
    EXPECT_EQ(other.learning.records.sessions.at(0).source, "每日小卷 · " + daily.blueprint.id);
}

TEST_F(MockRunTest, RefusedStartsLeaveEverythingAsItWas)
{
    const auto paper = choicePaper();
    // Conditions that refuse a start without a message. Each gets its own bed, so a refusal can be
    // put down to that one flag.
    const std::vector<std::pair<const char*, std::function<void(MockExamTestBed&)>>> silent = {
        {"cloud", [](MockExamTestBed& b) { b.flags.cloudBusy = true; }},
        {"restore", [](MockExamTestBed& b) { b.flags.cloudRestoring = true; }},
        {"active", [](MockExamTestBed& b) { b.flags.active = true; }},
        {"starting", [](MockExamTestBed& b) { b.flags.starting = true; }},
        {"busy", [](MockExamTestBed& b) { b.flags.busy = true; }},
        {"profile", [](MockExamTestBed& b) { b.flags.profileSheetOpen = true; }},
        {"storage", [](MockExamTestBed& b) { b.learning.healthy = false; }},
    };
    for (const auto& [name, arrange] : silent) {
        MockExamTestBed refused;
        arrange(refused);
        refused.mock.startMock(paper);
        EXPECT_TRUE(refused.learning.records.sessions.empty()) << name;
        EXPECT_TRUE(refused.messages().empty()) << name;
    }
    // No paper at all is ignored as well, which the empty records further down confirm.
    bed.mock.startMock(std::nullopt);

    bed.flags.strictMode = true;
    bed.mock.startMock(paper);
    // Strict mode reports its refusal through a separate path, so the counter goes up while the
    // messages stay empty.
    EXPECT_EQ(bed.strictRefusals, 1);
    EXPECT_TRUE(bed.messages().empty());
    EXPECT_TRUE(bed.learning.records.sessions.empty());
    bed.flags.strictMode = false;

    auto broken = paper;
    // The paper loses one question while its blueprint stays as it was, so the start fails with a
    // message.
    broken.questions.erase("Q3");
    bed.mock.startMock(broken);
    EXPECT_TRUE(bed.messages().back().starts_with("模拟考试启动失败："));

    bed.learning.breakWrites();
    bed.mock.startMock(paper);
    EXPECT_TRUE(bed.messages().back().starts_with("模拟考试启动失败："));
    EXPECT_TRUE(bed.learning.records.sessions.empty());
    // Neither lock nor clock nor session ID may remain, because saving comes before them and it
    // was the saving that failed.
    EXPECT_TRUE(bed.locked.empty());
    EXPECT_FALSE(bed.mock.examClockRunning());
    EXPECT_FALSE(bed.flags.sessionID);
}

TEST_F(MockRunTest, DraftsAreCheckedBeforeTheyAreSaved)
{
    start(choicePaper());
    // Choices count from 0, so the number of options is itself the first invalid value. With four
    // options, 0 to 3 are accepted, and -1 and 4 are refused.
    const auto options = static_cast<std::int64_t>(choicePaper().questions.at("Q1").options.size());
    bed.type("", -1);
    EXPECT_FALSE(bed.mock.saveMockDraft());
    bed.type("", options);
    EXPECT_FALSE(bed.mock.saveMockDraft());
    EXPECT_TRUE(bed.messages().empty());
    EXPECT_TRUE(mock().answers.empty());

    // No choice is a valid draft, so a question can be saved unanswered.
    bed.type("", std::nullopt);
    EXPECT_TRUE(bed.mock.saveMockDraft());
    bed.type("", options - 1);
    EXPECT_TRUE(bed.mock.saveMockDraft());
    EXPECT_EQ(bed.learning.onDisk().sessions.at(0).mock->answers.at("Q1").choice, options - 1);

    // Past the deadline a draft still saves until the hand-in.
    bed.learning.clock = mock().deadline + 10;
    bed.type("", 0);
    EXPECT_TRUE(bed.mock.saveMockDraft());

    bed.flags.interrupted = true;
    EXPECT_FALSE(bed.mock.saveMockDraft());
}

TEST_F(MockRunTest, DraftLengthCountsPerceivedCharacters)
{
    start(paperOf("0580", CourseTier::extended, 0));
    std::string longest;
    // Gives 10000 of each kind, 20000 characters as a reader sees them, but 30000 code points and
    // 60000 bytes in UTF-8. A limit counted in either of those units would refuse this text.
    for (int i = 0; i < 20000; ++i) longest += i % 2 ? "写" : "e\u0301"; // a letter with its combining mark is one
    bed.type(longest);
    EXPECT_TRUE(bed.mock.saveMockDraft());
    // One character over the limit; the answer saved before must stay and not be cut or replaced.
    bed.type(longest + "x");
    EXPECT_FALSE(bed.mock.saveMockDraft());
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"答案最多 20000 字符。"});
    EXPECT_TRUE(mock().answers.at("Q1").text == longest); // no print of 20000 characters

    const auto before = bed.recordsText();
    bed.learning.breakWrites();
    bed.type("changed");
    // A failed write must undo the change in the records too, or they would hold an answer that
    // the disk doesn't have.
    EXPECT_FALSE(bed.mock.saveMockDraft());
    EXPECT_TRUE(bed.messages().back().starts_with("答案保存失败："));
    EXPECT_EQ(bed.recordsText(), before);
}

TEST_F(MockRunTest, NavigationSavesTheDraftAndShowsTheSavedAnswer)
{
    start(paperOf("0580", CourseTier::extended, 0));
    bed.type("x = 4");
    bed.mock.navigateMock("Q2");
    EXPECT_EQ(mock().currentSlot, "Q2");
    EXPECT_EQ(mock().answers.at("Q1").text, "x = 4");
    EXPECT_EQ(bed.screen.answer, ExamAnswer{}); // nothing saved there yet
    EXPECT_EQ(bed.screen.question, mock().paper.questions.at("Q2"));
    EXPECT_EQ(bed.phase, StudyPhase::answering);
    // Moving to another question also saves the audit once.
    EXPECT_EQ(bed.auditSaves, 1);

    bed.type("y = 2", std::nullopt, json::Bytes{{1, 2}});
    bed.mock.navigateMock("Q2"); // the same slot keeps what was just entered
    EXPECT_EQ(bed.screen.answer, ExamAnswer("y = 2", std::nullopt, json::Bytes{{1, 2}}));
    bed.mock.navigateMock("Q1");
    EXPECT_EQ(bed.screen.answer.text, "x = 4");

    // Three moves that must do nothing: an unknown slot, a busy app and a clock exactly at the
    // deadline. The single check on Q1 afterwards covers them all.
    bed.mock.navigateMock("Q99");
    bed.flags.busy = true;
    bed.mock.navigateMock("Q2");
    bed.flags.busy = false;
    bed.learning.clock = mock().deadline;
    bed.mock.navigateMock("Q2");
    EXPECT_EQ(mock().currentSlot, "Q1");

    // Back before the deadline, so that only the broken write can hold the next move up.
    bed.learning.clock = mock().deadline - 60;
    const auto before = bed.recordsText();
    bed.learning.breakWrites();
    bed.mock.navigateMock("Q2");
    EXPECT_EQ(bed.recordsText(), before);
    // The screen stays on the question whose draft couldn't be saved.
    EXPECT_EQ(bed.screen.question, mock().paper.questions.at("Q1"));
}

TEST_F(MockRunTest, OptionalQuestionsKeepTheirGroupsCount)
{
    start(optionalPaper());
    // Three choices fill the group, so Q5 would be the fourth and is refused with a message.
    for (const auto* slot : {"Q2", "Q3", "Q4"}) bed.mock.toggleMockOption(slot);
    EXPECT_EQ(mock().selectedOptions, (std::set<std::string>{"Q2", "Q3", "Q4"}));
    bed.mock.toggleMockOption("Q5");
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"请先取消本组其他选答题，再选择这道题。"});
    bed.mock.toggleMockOption("Q1"); // compulsory: nothing happens
    EXPECT_EQ(bed.messages().size(), 1u);

    bed.mock.toggleMockOption("Q2"); // deselecting works in a full group
    bed.mock.toggleMockOption("Q5");
    EXPECT_EQ(bed.learning.onDisk().sessions.at(0).mock->selectedOptions, (std::set<std::string>{"Q3", "Q4", "Q5"}));

    // From the deadline on a toggle is ignored, so Q5 stays selected where it would otherwise be
    // taken out.
    bed.learning.clock = mock().deadline;
    bed.mock.toggleMockOption("Q5");
    EXPECT_TRUE(mock().selectedOptions.contains("Q5"));
}

TEST_F(MockRunTest, AGroupWithoutARequiredNumberCannotBeChosen)
{
    auto paper = optionalPaper();
    // Moves one slot into a group for which the paper gives no required number.
    paper.blueprint.slots.at(1).choiceGroup = "other";
    SessionRecord record({"c"}, "模拟考试 · x", "focus", std::nullopt);
    record.mock = MockSession(paper, bed.learning.clock);
    // Stored directly, with the flags set by hand below, so the altered paper doesn't have to get
    // through startMock.
    bed.learning.change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(record); });
    bed.flags = {};
    bed.flags.active = true;
    bed.flags.sessionID = record.id;
    bed.messages().clear();
    bed.mock.toggleMockOption("Q2");
    // The missing number works as a limit of zero: even the first choice finds the group full.
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"请先取消本组其他选答题，再选择这道题。"});
    EXPECT_TRUE(mock().selectedOptions.empty());
}

} // namespace
