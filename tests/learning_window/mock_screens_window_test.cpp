// The mock exam screen and its result on a real X server: every text readable (3:1), and with
// FOCUSDESK_SCREENSHOT_DIR set, a screenshot of each state.
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/screens/common/disclosure_group.hpp"
#include "learnapp/screens/marking/drawing_answer_view.hpp"
#include "learnapp/screens/marking/drawing_board.hpp"
#include "learnapp/screens/marking/drawing_canvas.hpp"
#include "learnapp/screens/marking/pen_strokes.hpp"
#include "learnapp/screens/mock/mock_practice_view.hpp"
#include "learnapp/screens/mock/mock_screen_fixture.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/mock_exam_test_bed.hpp"
#include "support/readable_screen.hpp"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace testsupport;
using learnapp::AppModel;

class MockScreensWindowTest : public MockScreenTest {};

TEST_F(MockScreensWindowTest, WrittenPaperWithInsert)
{
    auto paper = filledPaper(optionalPaper().blueprint, {textOfWords("S1", 60)});
    paper.questions.at("Q1").prompt
        = "Explain two reasons why a government might subsidise public transport. Use the data in the "
          "insert to support your answer.";
    auto& q2 = paper.questions.at("Q2");
    q2.generated.edit().drawingAllowed = true;
    q2.generated.edit().stimuli
        = {{"F1", "Bus journeys", "", {}, {{2020, 41}, {2021, 38}, {2022, 45}, {2023, 52}}, "Year", "Journeys (m)"}};
    q2.prompt = "Sketch the demand curve before and after the subsidy.";
    startMock(paper);
    find<QPlainTextEdit>(root, "mock.writtenAnswer")
        ->setPlainText("(a) Lower fares raise demand.\n(b) Fewer cars cut pollution.");
    model->mockExam().saveMockDraft();
    model->mockExam().navigateMock("Q2");
    model->mockExam().toggleMockOption("Q2");
    model->mockExam().navigateMock("Q1");
    settle();
    expectReadable(root, "mock-exam-written");

    model->mockExam().navigateMock("Q2");
    settle();
    auto* insert = dynamic_cast<learnapp::DisclosureGroup*>(find(root, "mock.insert"));
    insert->setExpanded(false);
    auto& canvas = dynamic_cast<learnapp::DrawingAnswerView*>(find(root, "mock.drawing"))->board().canvas();
    mouseStroke(canvas, {{30, 200}, {120, 120}, {220, 60}, {320, 30}});
    settle();
    auto* column = find<QScrollArea>(root, "mock.questionScroll");
    column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
    expectReadable(root, "mock-exam-drawing");
}

TEST_F(MockScreensWindowTest, ChoicePaperNearTheDeadlineAfterFocusLosses)
{
    startMock(choicePaper());
    model->practice().setChoice(1);
    model->sessionGuard().handleFocusLoss("窗口失去焦点", bed.clock->date);
    model->sessionGuard().handleFocusReturn(bed.clock->date);
    bed.clock->date = model->mockExam().mockSession()->deadline - 125;
    dynamic_cast<learnapp::MockHeader*>(find(root, "mock.header"))->refreshClock();
    settle();
    expectReadable(root, "mock-exam-choice");
}

TEST_F(MockScreensWindowTest, ResultWithAGradedAndAWaitingAnswer)
{
    startMock(optionalPaper());
    model->practice().setAnswerText("Demand rises because subsidies lower the price of each journey.");
    for (const char* slot : {"Q2", "Q3", "Q4"}) {
        model->mockExam().navigateMock(slot);
        model->mockExam().toggleMockOption(slot);
    }
    model->practice().setAnswerText("Costs fall.");
    model->mockExam().finishMock(false, bed.clock->date);
    settle();
    ASSERT_TRUE(model->mockExam().mockSession()->completedAt);

    auto store = model->records().store();
    for (auto& attempt : store.attempts) {
        if (attempt.responseText != "Costs fall.") continue;
        attempt.aiGrade = learnkit::AIGrade{
            {{"C1", 6, "Costs fall.", "Names one effect"}}, "理由不完整。", 0.72, false, "grader", bed.clock->date};
        attempt.earnedPoints = 6;
        attempt.gradingStatus = std::string(learnkit::GradingStatus::aiProvisional);
    }
    model->records().load(store);
    settle();
    expectReadable(root, "mock-result");
}

} // namespace
