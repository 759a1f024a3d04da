// The marking widgets on a real X server: the practice screen with material, a drawn answer and an
// AI grade, and every stimulus kind and grade state side by side. Every text readable (3:1), and
// with FOCUSDESK_SCREENSHOT_DIR set, a screenshot of each state.
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/marking/ai_grade_view.hpp"
#include "learnapp/screens/marking/drawing_answer_view.hpp"
#include "learnapp/screens/marking/drawing_board.hpp"
#include "learnapp/screens/marking/drawing_canvas.hpp"
#include "learnapp/screens/marking/stimuli_view.hpp"
#include "learnapp/shell/root_view.hpp"
#include "learnkit/records/attempt.hpp"

#include "learnapp/screens/marking/pen_strokes.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "support/question_fixtures.hpp"
#include "support/readable_screen.hpp"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnkit::AIGrade;
using learnkit::Stimulus;

// One stimulus for each kind of content: text, a table and a line of points. The last table row
// has two cells under three headings, so a short row is covered as well.
std::vector<Stimulus> material()
{
    return {
        {"S1",
         "Source A · River levels",
         "After heavy rain the river rose steadily. The table and the graph show readings taken every two hours.",
         {},
         {},
         "",
         ""},
        {"S2",
         "Readings",
         "",
         {{"Time (h)", "Level (m)", "Rain (mm)"}, {"0", "1.2", "0"}, {"2", "1.9", "14"}, {"4", "2.6"}},
         {},
         "",
         ""},
        {"S3", "Level against time", "", {}, {{0, 1.2}, {2, 1.9}, {4, 2.6}, {6, 2.9}, {8, 3.1}}, "time (h)", "level (m)"},
    };
}

// The same grade each time except for the review flag, so differences between the views come from
// that flag and the status given with it. One mark has a text in its third field and the other
// leaves it empty, and 0.5 brings in a fractional mark.
AIGrade grade(bool needsReview)
{
    return {{{"M1", 2, "gradient 0.35 m/h read from the graph", "Reads the gradient correctly"},
             {"A1", 0.5, "", "Units missing from the final answer"}},
            "The method is sound; state the units.",
            0.84,
            needsReview,
            "author-m / review: reviewer-m",
            learnkit::Date(1000)};
}

class MarkingWidgetsWindowTest : public ScreenTest {
protected:
    MarkingWidgetsWindowTest()
    {
        // The members are built before this body runs, so `root` already exists here, made from
        // the `model` that the base fixture set up.
        root.resize(1180, 830);
        root.show();
        settle();
    }

    // Scrolls the question column so that `name` is in view.
    void reveal(const char* name)
    {
        auto* column = find<QScrollArea>(root, "practice.questionColumn");
        // Keeps 40 pixels above or below the widget where the column allows, so it does not end up
        // right at the edge.
        column->ensureWidgetVisible(find(root, name), 0, 40);
        settle();
    }

    learnapp::RootView root{*model};
};

TEST_F(MarkingWidgetsWindowTest, PracticeWithMaterialADrawnAnswerAndAnAIGrade)
{
    auto question = generatedQuestion();
    // The question is moved to a chapter the model already lists.
    question.chapterID = model->selection().chapters().front().id;
    question.generated.edit().drawingAllowed = true;
    question.generated.edit().stimuli = material();
    openSession(question);
    // Handing back the model's own phase uptime changes the phase without counting any time.
    model->practice().setStudyPhase(learnkit::StudyPhase::answering, model->views().now(), model->practice().phaseUptime());
    expectReadable(root, "practice-material");

    reveal("question.drawing");
    auto& canvas = *find<learnapp::DrawingCanvas>(root, "drawing.canvas");
    // Both ways of drawing are used: a mouse stroke that climbs from y 220 to y 95, as y grows
    // downwards, and a level pen stroke at y 240.
    mouseStroke(canvas, {{40, 220}, {140, 160}, {240, 120}, {340, 100}, {440, 95}});
    penStroke(canvas, {{40, 240}, {440, 240}});
    settle();
    // Shows that the strokes reached the model as an image before the answer is submitted.
    ASSERT_TRUE(model->practice().drawingPNG());
    expectReadable(root, "practice-drawing");

    model->sessionFlow().submit();
    settle();
    ASSERT_TRUE(model->practice().submitted());
    // No grader runs here; the test writes the grade into the records itself. back() is taken to
    // be the attempt just submitted, so this has to come after submit().
    model->records().change([&](learnapp::RecordsEdit& s) {
        auto& attempt = s.attempts.whole().back();
        attempt.aiGrade = grade(false);
        attempt.gradingStatus = "aiProvisional";
    });
    // The grade view has to be built from the changed record before it can be scrolled to.
    settle();
    reveal("question.aiGrade");
    expectReadable(root, "practice-ai-grade");
}

TEST_F(MarkingWidgetsWindowTest, EveryStimulusKindAndGradeState)
{
    // The pieces on the panel colour the mock screens place them on.
    QWidget gallery;
    gallery.setAutoFillBackground(true);
    QPalette background = learnapp::palette::darkScheme();
    background.setColor(QPalette::Window, learnapp::palette::panel());
    gallery.setPalette(background);
    auto* row = new QHBoxLayout(&gallery);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);

    auto stimuli = material();
    // Unlike the first graph, this one has negative x values, a range (-5 to -2) that leaves out
    // zero, and only two points.
    stimuli.push_back({"S4", "Exponents", "", {}, {{-5, 120}, {-2, 250}}, "x", "y"});
    row->addWidget(new learnapp::StimuliView(stimuli), 1);

    auto* grades = new QWidget;
    auto* column = new QVBoxLayout(grades);
    column->setSpacing(24);
    column->addWidget(new learnapp::AIGradeView(grade(false), "aiProvisional"));
    column->addWidget(new learnapp::AIGradeView(grade(true), "needsReview"));
    // The review flag is still true here while the status says that a person has reviewed the
    // grade, so the view gets a flag and a status that differ.
    column->addWidget(new learnapp::AIGradeView(grade(true), "humanReviewed"));
    std::optional<learnkit::json::Bytes> drawing;
    // The view reads the drawing through the first callback and hands a new PNG to the second, so
    // this local variable takes the place of the practice model.
    auto* board = new learnapp::DrawingAnswerView({[&] { return drawing; }, [&](auto png) { drawing = std::move(png); }}, true);
    column->addWidget(board);
    column->addStretch(1);
    row->addWidget(grades, 1);

    gallery.resize(1180, 1100);
    gallery.show();
    settle();
    // Drawn only once the gallery is shown and settled, when the layout has given the canvas its
    // size.
    mouseStroke(board->board().canvas(), {{30, 200}, {200, 60}, {400, 200}});
    board->refresh(false);
    settle();

    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/support/with-x-session.sh";
    // Saved before the contrast check, so a failing run leaves a picture too. The check reports
    // each finding without stopping, and one run lists them all.
    saveScreenshot(gallery, "marking-gallery");
    for (const auto& finding : lowContrastTexts(gallery))
        ADD_FAILURE() << finding.widget.toStdString() << " \"" << finding.text.toStdString() << "\" ratio " << finding.ratio;
}

} // namespace
