// A drawn answer from the canvas through the controller: kept in the checkpoint, back after a
// relaunch, stored with the submitted attempt and sent to the AI marker as its image; in a mock
// exam each question keeps its own drawing.
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/screens/marking/drawing_answer_view.hpp"
#include "learnapp/screens/marking/drawing_board.hpp"
#include "learnapp/screens/marking/drawing_canvas.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/support/crypto.hpp"

#include "learnapp/screens/marking/pen_strokes.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/fake_model_service.hpp"
#include "support/grade_replies.hpp"
#include "support/practice_fixture.hpp"

#include <nlohmann/json.hpp>

namespace {

using namespace testsupport;
using namespace learnkit;
using learnapp::AppModel;
using learnapp::DrawingAnswerView;

constexpr int patience = 60000;

// The answer block over the controller, as a question card builds it.
struct AnswerBlock {
    // The binding goes to the model's current draft, so the block never holds an answer of its
    // own. The view is sized, shown and settled before any stroke, because the canvas size decides
    // the snapshot size.
    explicit AnswerBlock(AppModel& model) : view(learnapp::answerDrawing(model), true)
    {
        view.resize(520, 360);
        view.show();
        settle();
        // The view is the context object of both connections, so they end when it is destroyed.
        // Without that, a model that outlives the block would call into a dead view.
        QObject::connect(&model.practice(), &learnapp::PracticeSessionController::draftChanged, &view,
                         [this] { view.refresh(true); });
        QObject::connect(&model, &AppModel::changed, &view, [this] { view.refresh(true); });
    }
    learnapp::DrawingCanvas& canvas() { return view.board().canvas(); }
    DrawingAnswerView view;
};

std::string imageSent(const FakeModelService::Request& request)
{
    // The user content is expected as an array of objects in the second message. A plain text
    // content would make value() throw; an array without an image part gives an empty string.
    const auto content = request.json()["messages"][1]["content"];
    for (const auto& part : content)
        if (part.value("type", "") == "image_url") return part["image_url"]["url"].get<std::string>();
    return {};
}

TEST(DrawnAnswer, IsCheckpointedBackAfterARelaunchAndMarkedWithItsImage)
{
    FakeModelService service;
    service.respond([](const FakeModelService::Request&) { return FakeModelService::content(gradeReply(2, 1)); });
    AIConfiguration ai{
        true, AIServiceKind::compatible, service.url("/v1/chat/completions"), "author-m", "", true, true, std::nullopt, true};
    // Run for both launches, so that each starts with the same service settings and a stored key.
    const auto prepare = [&](AppModelTestBed& bed) {
        bed.engine = nullptr; // the engine the settings make
        bed.settings->setBytes("aiConfiguration", json::encode(ai));
        bed.modelKeys->write("com.focusdesk.mac.model-api", "model-api-key", "sk-stored", "label");
    };
    auto question = generatedQuestion();
    // Set before the question is started, as the session works from the question it is given.
    question.generated.edit().drawingAllowed = true;

    PracticeFixture first(prepare);
    ASSERT_TRUE(first.startWith(question));
    json::Bytes drawn;
    {
        // The inner scope destroys the block while the first model still exists; its view is bound
        // to that model and must be gone before the model is reset.
        AnswerBlock block(*first);
        mouseStroke(block.canvas(), {{20, 20}, {200, 150}, {400, 60}});
        ASSERT_TRUE(first->practice().drawingPNG());
        drawn = *first->practice().drawingPNG();
        // The width is the 520 points given to the block and the height is the board's own
        // constant, not the 360 of the view.
        EXPECT_EQ(learnapp::decodeDrawing(drawn).size(), QSize(520, DrawingAnswerView::boardHeight));
    }
    // The heartbeat is called by hand, so the test need not wait for one. The drawing is then
    // looked up in the records as read back, not in the model.
    first->updateHeartbeat(first.bed.clock->date);
    ASSERT_EQ(first.bed.readRecords()->sessions.back().practiceCheckpoint->drawingPNG, drawn);

    // The program ends without warning; the next launch resumes the question with its drawing.
    first.model.reset();
    // The second launch takes over the first bed's folder, settings and keys. They have to be
    // replaced before prepare() runs, because prepare() writes into whichever settings and key
    // store the bed holds at that moment.
    PracticeFixture second([&](AppModelTestBed& bed) {
        bed.root = first.bed.root;
        bed.settings = first.bed.settings;
        bed.modelKeys = first.bed.modelKeys;
        prepare(bed);
    });
    auto& model = *second;
    model.recoverIfNeeded();
    // Resuming finishes later than the call to recoverIfNeeded(). The question may be present
    // while the session is still interrupted or resuming, so all three conditions are awaited
    // before the draft is read.
    ASSERT_TRUE(waitUntil([&] { return model.practice().question() && !model.interrupted() && !model.resuming(); }, patience));
    EXPECT_EQ(model.practice().question(), question);
    EXPECT_EQ(model.practice().drawingPNG(), drawn);
    // A block built after the resume must show the picture from the start, without waiting for a
    // change signal.
    AnswerBlock block(model);
    EXPECT_TRUE(block.canvas().hasPicture());
    EXPECT_EQ(block.canvas().lastData(), drawn);

    // Drawn on further and submitted: the attempt keeps the last picture and the marker sees it.
    mouseStroke(block.canvas(), {{30, 250}, {480, 250}});
    const auto submittedDrawing = model.practice().drawingPNG();
    ASSERT_TRUE(submittedDrawing);
    // Without this check the later comparisons could pass with the picture from before the
    // relaunch.
    ASSERT_NE(submittedDrawing, drawn);
    model.submit();
    ASSERT_TRUE(model.practice().submitted());
    const auto id = *model.practice().currentAttemptID();
    // Both conditions are needed: a count of zero alone would also hold when marking ended without
    // a grade.
    ASSERT_TRUE(waitUntil([&] { return model.gradingCount() == 0 && model.store().attempts.back().aiGrade; }, patience))
        << model.aiStatus();
    const auto stored = second.bed.readRecords()->attempts.back();
    EXPECT_EQ(stored.id, id);
    EXPECT_EQ(stored.drawingPNG, submittedDrawing);
    // Compares the complete data URL, so the marker must have received exactly the submitted bytes
    // and not a picture encoded anew.
    EXPECT_EQ(imageSent(service.lastRequest()), "data:image/png;base64," + base64Encode(submittedDrawing->data));

    // Submitted, the block only shows the picture.
    block.view.refresh(false);
    mouseStroke(block.canvas(), {{10, 10}, {100, 100}});
    EXPECT_EQ(model.practice().drawingPNG(), submittedDrawing);
}

TEST(DrawnAnswer, EachMockQuestionKeepsItsOwnDrawing)
{
    PracticeFixture practice;
    auto& model = *practice;
    const auto paper = filledPaper(ExamBlueprints::papers("0580", CourseTier::core).at(0));
    practice.beginMock(paper);
    model.didLock();
    // A copy, since currentSlot changes with navigation and the first slot is needed again for the
    // way back.
    const auto firstSlot = model.mockSession()->currentSlot;
    const auto secondSlot = paper.blueprint.slots.at(1).id;
    // One block serves both questions. It is never rebuilt, so it has to swap pictures through the
    // signals it is connected to.
    AnswerBlock block(model);

    mouseStroke(block.canvas(), {{20, 20}, {200, 150}});
    const auto firstDrawing = model.practice().drawingPNG();
    ASSERT_TRUE(firstDrawing);

    model.mockExam().navigateMock(secondSlot);
    settle();
    ASSERT_EQ(model.mockSession()->currentSlot, secondSlot);
    EXPECT_FALSE(block.canvas().hasPicture()) << "another question starts on the empty grid";
    mouseStroke(block.canvas(), {{300, 40}, {300, 200}});
    const auto secondDrawing = model.practice().drawingPNG();
    ASSERT_TRUE(secondDrawing);

    model.mockExam().navigateMock(firstSlot);
    settle();
    // Compares the bytes: the first picture must return exactly, not redrawn and not mixed with
    // the line drawn for the second question.
    EXPECT_EQ(block.canvas().lastData(), firstDrawing);
    EXPECT_TRUE(block.canvas().hasPicture());
    // By now each of the two slots has been left once, and leaving a slot saves its draft, so both
    // drawings must be in the records.
    const auto answers = practice.bed.readRecords()->sessions.back().mock->answers;
    EXPECT_EQ(answers.at(firstSlot).drawingPNG, firstDrawing);
    EXPECT_EQ(answers.at(secondSlot).drawingPNG, secondDrawing);
}

} // namespace
