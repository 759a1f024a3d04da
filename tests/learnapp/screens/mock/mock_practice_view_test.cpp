// The mock exam screen in the main window, over a real controller and records file: a paper is
// started, navigated, chosen from, handed in and closed; the exam clock is driven by hand.
#include "../marking/pen_strokes.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/screens/common/disclosure_group.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/marking/drawing_answer_view.hpp"
#include "learnapp/screens/marking/drawing_board.hpp"
#include "learnapp/screens/marking/drawing_canvas.hpp"
#include "learnapp/screens/mock/mock_practice_view.hpp"
#include "learnapp/screens/mock/mock_row_button.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "mock_screen_fixture.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/mock_exam_test_bed.hpp"

#include <QPlainTextEdit>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnkit::ExamPaper;

// Adds nothing to the fixture; it only gives these tests a suite name of their own. The window,
// the model, the lock and the helpers come from MockScreenTest.
class MockPracticeViewTest : public MockScreenTest {};

TEST_F(MockPracticeViewTest, APaperRunsFromStartThroughChoicesToHandInAndBackToThePlan)
{
    startMock(optionalPaper()); // Q1 compulsory, three of Q2–Q5 in "sectionB"
    EXPECT_EQ(root.currentWidget()->objectName(), "root.mock");
    EXPECT_EQ(text(root, "mock.title"), "Paper 2 · Structured Questions · 原创模拟");
    EXPECT_EQ(text(root, "mock.exit"), "管理员结束");
    EXPECT_EQ(text(root, "mock.caption"), "80 分 · 作答期间不显示答案 · 允许使用计算器");
    EXPECT_EQ(text(root, "mock.requirement"), "sectionB：选择 3 题");
    EXPECT_TRUE(shown(root, "mock.exam"));

    // Q1 is compulsory: no choice button; its answer is written with a word count.
    EXPECT_EQ(text(root, "mock.slotTitle"), "Q1 · 20 分");
    EXPECT_FALSE(shown(root, "mock.optionToggle"));
    ASSERT_EQ(slotRows().size(), 5u);
    EXPECT_EQ(slotStatus(0), "必答");
    EXPECT_EQ(slotStatus(1), "可选");
    auto* editor = find<QPlainTextEdit>(root, "mock.writtenAnswer");
    // Leading, doubled and trailing spaces and a line break: the draft must keep them all, while
    // the word count takes runs of white space as one gap and finds three words.
    editor->setPlainText("  Demand   rises\n quickly  ");
    settle();
    EXPECT_EQ(model->practice().writtenAnswer(), "  Demand   rises\n quickly  ");
    EXPECT_EQ(text(root, "mock.wordCount"), "3 words · 可填写带编号的分项答案");
    // Typing changes only the draft in the practice controller. The row is marked as having a
    // draft once it is saved, here by moving to another question.
    EXPECT_FALSE(slotHasDraft(0));

    // Moving on saves the draft and brings Q2 with its own (empty) answer.
    slotRows().at(1)->click();
    settle();
    EXPECT_EQ(model->mockExam().mockSession()->currentSlot, "Q2");
    EXPECT_TRUE(slotHasDraft(0));
    EXPECT_EQ(text(root, "mock.slotTitle"), "Q2 · 20 分");
    EXPECT_EQ(find<QPlainTextEdit>(root, "mock.writtenAnswer")->toPlainText(), "");
    EXPECT_EQ(text(root, "mock.wordCount"), "0 words · 可填写带编号的分项答案");
    // Looks the row up anew on each call, so it reads the colour of the button that is there now
    // and not of one kept from before the question changed.
    const auto fill = [&](std::size_t row) { return dynamic_cast<learnapp::MockRowButton*>(slotRows().at(row))->fill(); };
    // The current question is tinted with the accent colour at 12 percent; the one just left goes
    // back to the plain background.
    EXPECT_EQ(fill(1), learnapp::palette::faded(learnapp::palette::accent(), 0.12));
    EXPECT_EQ(fill(0), learnapp::palette::canvas());

    // Choosing and unchoosing an optional question.
    EXPECT_EQ(text(root, "mock.optionToggle"), "将本题选入答卷");
    click(root, "mock.optionToggle");
    EXPECT_EQ(text(root, "mock.optionToggle"), "已选答 · 点击取消");
    EXPECT_EQ(slotStatus(1), "已选答");
    click(root, "mock.optionToggle");
    EXPECT_EQ(slotStatus(1), "可选");
    // The third click leaves Q2 chosen. The steps below count on it as the first of the three
    // optional questions.
    click(root, "mock.optionToggle");

    // Handing in with too few optional questions is refused with the controller's message.
    click(root, "mock.handIn");
    // Only one of three required questions is chosen at this point. The refusal must leave the
    // session open, so completedAt is still unset.
    EXPECT_EQ(model->navigation().message(), "请按要求选择选答题后交卷。");
    EXPECT_FALSE(model->mockExam().mockSession()->completedAt);
    // Dismissed, so that the next message found can only come from the next refusal.
    model->navigation().dismissMessage();
    settle();
    // Rows 2 and 3 are Q3 and Q4, which together with Q2 fill the group.
    for (const std::size_t slot : {2u, 3u}) {
        slotRows().at(slot)->click();
        settle();
        click(root, "mock.optionToggle");
    }
    // A group that is full refuses a fourth.
    slotRows().at(4)->click();
    settle();
    click(root, "mock.optionToggle");
    // Q5 would be the fourth choice. It is refused and stays merely optional, with none of the
    // earlier choices dropped to make room.
    EXPECT_EQ(model->navigation().message(), "请先取消本组其他选答题，再选择这道题。");
    model->navigation().dismissMessage();
    settle();
    EXPECT_EQ(slotStatus(4), "可选");

    click(root, "mock.handIn");
    ASSERT_TRUE(model->mockExam().mockSession()->completedAt);
    EXPECT_TRUE(shown(root, "mock.resultView"));
    EXPECT_FALSE(shown(root, "mock.exam"));
    EXPECT_EQ(text(root, "mock.time"), "已交卷");
    EXPECT_EQ(text(root, "mock.exit"), "返回学习计划");
    EXPECT_EQ(text(root, "mock.resultTitle"), "模拟考试已交卷");
    // Q1 is a written answer and still waits for marking, so no total can be shown yet.
    EXPECT_EQ(text(root, "mock.score"), "书面题正在批改或等待复核，完成评分后显示本卷分数。");
    EXPECT_EQ(text(root, "mock.aiStatus"), QString::fromStdString(model->ai().status()));
    EXPECT_FALSE(shown(root, "mock.retryMarking"));
    EXPECT_FALSE(shown(root, "mock.voided"));

    // One card per counted slot: Q1 answered and waiting, the chosen ones unanswered and zero.
    ASSERT_EQ(all(root, "mock.answerCard").size(), 4u);
    EXPECT_EQ(line(0, "mock.answerQuestion"), "Answer the question.");
    EXPECT_EQ(line(0, "mock.answerGiven"), "作答：Demand   rises\n quickly"); // stored trimmed
    EXPECT_EQ(line(0, "mock.answerMarks"), "待批改/复核");
    EXPECT_EQ(line(1, "mock.answerGiven"), "作答：[未作答]");
    // A chosen question without an answer gets its zero at once and does not wait for marking,
    // unlike Q1.
    EXPECT_EQ(line(1, "mock.answerMarks"), "0 / 20 分");
    EXPECT_TRUE(text(root, "mock.resultNote").startsWith("这是按官方大纲/结构生成的原创模拟成绩"));

    // Back to the plan without the password.
    click(root, "mock.finish");
    // Closing a paper that was handed in ends the session directly and opens no gate, so the
    // window leaves the mock page.
    EXPECT_FALSE(model->session().running());
    EXPECT_FALSE(model->gateController().gate());
    EXPECT_NE(root.currentWidget()->objectName(), "root.mock");
}

TEST_F(MockPracticeViewTest, TheTimeDisplayCountsDownFromTheDeadlineAndNeverHandsIn)
{
    startMock(choicePaper());
    auto* header = find(root, "mock.header");
    // The ticker has to run while the paper is open, because the time shown changes without any
    // change in the model.
    EXPECT_TRUE(header->findChild<QTimer*>("mock.clockTicker")->isActive());

    struct Case {
        double secondsLeft;
        const char* text;
        bool orange;
    };
    // Part seconds are cut off, so 300.4 reads 05:00 and 299.9 reads 04:59. Orange begins below
    // 300 seconds, which makes these two cases the boundary. Below zero the display stays at
    // 00:00, as for -42.
    for (const auto& c : {Case{9000, "剩余 150:00", false}, Case{301, "剩余 05:01", false}, Case{300.4, "剩余 05:00", false},
                          Case{299.9, "剩余 04:59", true}, Case{0.5, "剩余 00:00", true}, Case{-42, "剩余 00:00", true}}) {
        auto* time = timeAt(c.secondsLeft);
        EXPECT_EQ(time->text(), QString::fromUtf8(c.text)) << c.secondsLeft;
        EXPECT_EQ(colourOf(time), c.orange ? learnapp::palette::orange() : learnapp::palette::accent()) << c.secondsLeft;
    }
    // Past the deadline the screen only shows the time; handing in is the exam clock's.
    EXPECT_FALSE(model->mockExam().mockSession()->completedAt);
    // One tick of the exam controller after the deadline hands the paper in. The cases before
    // showed times past it and left completedAt unset, so the display alone does not do this.
    model->mockExam().tick();
    settle();
    EXPECT_TRUE(model->mockExam().mockSession()->completedAt);
    EXPECT_EQ(timeAt(-50)->text(), "已交卷");
    EXPECT_EQ(colourOf(timeAt(-50)), learnapp::palette::orange());

    model->sessionEnd().finishCompletedSession(false);
    settle();
    // With the session ended there is nothing left to count, and the timer must not go on waking
    // the screen.
    EXPECT_FALSE(header->findChild<QTimer*>("mock.clockTicker")->isActive());
}

TEST_F(MockPracticeViewTest, ChoiceRowsSetTheChoiceAndTheResultShowsEachAnswerAndTheScore)
{
    startMock(choicePaper()); // forty one-mark questions, option 3 right
    auto options = all<QAbstractButton>(root, "mock.option");
    ASSERT_EQ(options.size(), 4u);
    // A row can hold several marks with only one showing; this returns the symbol of the first
    // visible one, or an empty string if there is none. Visibility is asked relative to the
    // window, so it does not depend on the window itself being shown.
    const auto marked = [&](std::size_t row) {
        for (auto* mark : options[row]->findChildren<QWidget*>("mock.optionMark"))
            if (mark->isVisibleTo(root.window())) return mark->property("symbol").toString();
        return QString();
    };
    for (std::size_t row = 0; row < 4; ++row) EXPECT_EQ(marked(row), "circle");
    options[2]->click();
    settle();
    // Choices are counted from zero in the model and from one on the result: the third option is 2
    // here and "选择：3" below.
    EXPECT_EQ(model->practice().choice(), 2);
    EXPECT_EQ(marked(2), "largecircle.fill.circle");
    EXPECT_EQ(marked(1), "circle");
    // Clicking an option sets the current choice only. The mock's answers get their entry for Q1
    // with the explicit save that follows.
    EXPECT_EQ(model->mockExam().mockSession()->answers.count("Q1"), 0u); // nothing saved yet
    click(root, "mock.saveDraft");
    EXPECT_EQ(model->mockExam().mockSession()->answers.at("Q1").choice, 2);

    slotRows().at(1)->click();
    settle();
    // Fetched again after the change of question, so the click goes to Q2's options and not to
    // buttons kept from Q1.
    options = all<QAbstractButton>(root, "mock.option");
    options[0]->click();
    settle();
    // Q2's choice was never saved by hand. Its card below still shows option 1, so handing in must
    // take the current draft along.
    click(root, "mock.handIn");
    ASSERT_TRUE(model->mockExam().mockSession()->completedAt);

    // One mark of forty.
    EXPECT_EQ(text(root, "mock.score"), "本卷得分：2.5 / 100");
    // All forty questions get a card, the unanswered ones included. One right answer gives 1 / 40,
    // that is 2.5 of 100.
    ASSERT_EQ(all(root, "mock.answerCard").size(), 40u);
    EXPECT_EQ(line(0, "mock.answerGiven"), "选择：3");
    EXPECT_EQ(line(0, "mock.answerMarks"), "1 / 1 分");
    EXPECT_EQ(line(1, "mock.answerGiven"), "选择：1");
    EXPECT_EQ(line(1, "mock.answerMarks"), "0 / 1 分");
    EXPECT_EQ(line(2, "mock.answerGiven"), "选择：未作答");
    EXPECT_EQ(line(2, "mock.answerMarks"), "0 / 1 分");

    // The grade style changes only between sessions: the same answers again, handed in under letters.
    model->sessionEnd().finishCompletedSession(false);
    settle();
    // Stops here if the session is still open, since a style that cannot be changed would make the
    // later checks fail for a misleading reason.
    ASSERT_FALSE(model->session().running());
    saveGradeStyle(learnkit::GradeStyle::letters);
    ASSERT_EQ(model->settings().gradeStyle(), learnkit::GradeStyle::letters);
    auto again = choicePaper();
    // A new id makes the repeated paper one of its own beside the paper finished above.
    again.id = learnkit::Uuid::random();
    startMock(again);
    all<QAbstractButton>(root, "mock.option").at(2)->click();
    settle();
    slotRows().at(1)->click();
    settle();
    all<QAbstractButton>(root, "mock.option").at(0)->click();
    settle();
    click(root, "mock.handIn");
    ASSERT_TRUE(model->mockExam().mockSession()->completedAt);
    // The same single mark of forty now reads as the letter E, and the number is not shown beside
    // it.
    EXPECT_EQ(text(root, "mock.score"), "本卷练习等级：E");
}

TEST_F(MockPracticeViewTest, MaterialDrawingAndFocusWarningsShowOnlyWhenThereAreAny)
{
    // The shared material belongs to the whole paper. Only Q2 gets a drawing board and a stimulus
    // of its own, so moving from Q1 to Q2 must bring up both.
    auto paper = filledPaper(optionalPaper().blueprint, {textOfWords("S1", 12)});
    paper.id = learnkit::Uuid::random();
    paper.questions.at("Q2").generated.edit().drawingAllowed = true;
    paper.questions.at("Q2").generated.edit().stimuli = {textOfWords("T1", 5)};
    startMock(paper);

    EXPECT_TRUE(shown(root, "mock.insert"));
    EXPECT_TRUE(dynamic_cast<learnapp::DisclosureGroup*>(find(root, "mock.insert"))->expanded());
    EXPECT_EQ(all(root, "mock.stimuli").size(), 1u); // the paper's; Q1 has none of its own
    EXPECT_FALSE(shown(root, "mock.drawing"));
    EXPECT_FALSE(shown(root, "mock.focusWarning"));

    slotRows().at(1)->click();
    settle();
    // Two groups: the paper's shared material, which stays, and Q2's own.
    EXPECT_EQ(all(root, "mock.stimuli").size(), 2u);
    ASSERT_TRUE(shown(root, "mock.drawing"));

    // A stroke on Q2's board is its drawn answer, saved with the draft when moving on and back again.
    auto& canvas = dynamic_cast<learnapp::DrawingAnswerView*>(find(root, "mock.drawing"))->board().canvas();
    mouseStroke(canvas, {{20, 20}, {80, 60}, {140, 30}});
    settle();
    ASSERT_TRUE(model->practice().drawingPNG());
    // Copied before moving on, because the practice controller then holds the next question's
    // draft, which has no drawing.
    const auto drawn = *model->practice().drawingPNG();
    slotRows().at(2)->click();
    settle();
    EXPECT_FALSE(model->practice().drawingPNG());
    EXPECT_EQ(model->mockExam().mockSession()->answers.at("Q2").drawingPNG, drawn);
    EXPECT_TRUE(slotHasDraft(1));
    slotRows().at(1)->click();
    settle();
    // Coming back must restore the saved bytes as the current draft, not just leave them in the
    // mock's answers.
    EXPECT_EQ(model->practice().drawingPNG(), drawn);

    // Each loss is followed by a return, so the two rounds count as two separate switches and not
    // as one long absence.
    for (int episode = 0; episode < 2; ++episode) {
        model->sessionGuard().handleFocusLoss("窗口失去焦点", bed.clock->date);
        model->sessionGuard().handleFocusReturn(bed.clock->date);
    }
    settle();
    EXPECT_TRUE(shown(root, "mock.focusWarning"));
    EXPECT_EQ(text(root, "mock.focusWarning"), "切换记录 2 次");

    // A paper without shared material has no insert.
    model->mockExam().finishMock(true, bed.clock->date);
    // The old session is closed completely before the next paper starts. The insert must then go,
    // which shows that it follows the paper and is not left over from the last one.
    model->sessionEnd().finishCompletedSession(false);
    settle();
    startMock(optionalPaper());
    EXPECT_FALSE(shown(root, "mock.insert"));
}

TEST_F(MockPracticeViewTest, AnInterruptedSessionShowsThePracticeScreenUnderTheHeader)
{
    startMock(choicePaper());
    // The interruption is reported through the lock, so the controller has to notice it and switch
    // the screen without a direct call from the test.
    lock.reportInterrupted("评估会话被系统中断");
    settle();
    ASSERT_TRUE(model->session().interrupted());
    EXPECT_TRUE(shown(root, "mock.header"));
    EXPECT_TRUE(shown(root, "mock.practice"));
    EXPECT_FALSE(shown(root, "mock.exam"));

    // Handed in while interrupted (the exam clock at the deadline): still the practice screen.
    model->mockExam().finishMock(true, model->mockExam().mockSession()->deadline);
    settle();
    EXPECT_EQ(text(root, "mock.time"), "已交卷");
    EXPECT_TRUE(shown(root, "mock.practice"));
    // The interruption outranks the hand-in: the header already says the paper is finished, but
    // the result page stays away while the session is interrupted.
    EXPECT_FALSE(shown(root, "mock.resultView"));
}

TEST_F(MockPracticeViewTest, ADailyPaperIsNamedAsSuchAndItsResultExplainsWhatItMeasures)
{
    // A daily paper of one chapter, built from its blueprint like a full paper, so the same screen
    // has to tell the two kinds apart in title, result heading and note.
    startMock(
        filledPaper(learnkit::DailyPaperBlueprints::make("0580", learnkit::CourseTier::extended, 30, {fixtureChapter("0580")})));
    EXPECT_TRUE(text(root, "mock.title").endsWith(" · 限时练习"));
    EXPECT_TRUE(all(root, "mock.requirement").empty());
    // No answers are given and none are demanded: with no choice groups to satisfy, the paper is
    // handed in at the first click.
    click(root, "mock.handIn");
    EXPECT_EQ(text(root, "mock.resultTitle"), "每日小卷已交卷");
    EXPECT_TRUE(text(root, "mock.resultNote").startsWith("每日小卷只测本次抽取的考点"));
}

TEST_F(MockPracticeViewTest, VoidedSlotsAndFailedMarkingAreShownOnTheResult)
{
    startMock(choicePaper());
    click(root, "mock.handIn");
    // The store is a copy. Changes to it reach the screen only when it is loaded back into the
    // records, which stands in for results that would otherwise need a real focus loss and a
    // failing service.
    auto store = model->records().store();
    auto& mock = *store.sessions.back().mock;
    // Given as Q5, Q2 but expected on the screen as Q2, Q5, so the order of insertion must not
    // show.
    mock.voidedSlots = {"Q5", "Q2"};
    store.attempts.back().gradingStatus = std::string(learnkit::GradingStatus::serviceFailed);
    model->records().load(store);
    settle();

    EXPECT_EQ(text(root, "mock.voided"), "切换作废且未能更换的题目：Q2, Q5。按本卷固定总分计为未完成。");
    EXPECT_TRUE(shown(root, "mock.retryMarking"));
    EXPECT_FALSE(enabled(root, "mock.retryMarking")); // AI is off
}

TEST(MockPracticeViewAlone, IsEmptyWithoutAMock)
{
    // The bed is declared before the model and the view, so it is destroyed last and outlives
    // both.
    AppModelTestBed bed;
    const auto model = bed.launch();
    // No paper was started, so the view has no mock session to read. Building and showing it must
    // work all the same, with neither header nor exam visible.
    learnapp::MockPracticeView view(learnapp::practicePartsOf(*model), true);
    view.show();
    settle();
    EXPECT_FALSE(shown(view, "mock.header"));
    EXPECT_FALSE(shown(view, "mock.exam"));
}

} // namespace
