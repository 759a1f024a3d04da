#include "learnapp/screens/learning/course_detail_view.hpp"

#include "../screen_fixture.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/common/rows_by_turns.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/qt_wait.hpp"
#include "support/student_fixtures.hpp"

#include <QChartView>

namespace {

using namespace testsupport;

class CourseDetailViewTest : public ScreenTest {
protected:
    std::unique_ptr<learnapp::CourseDetailView> open(std::string code)
    {
        auto view = std::make_unique<learnapp::CourseDetailView>(model->students(), std::move(code), [this] { ++closed; });
        view->show();
        settle();
        return view;
    }

    int closed = 0;
};

TEST_F(CourseDetailViewTest, ACourseWithoutGoalShowsOnlyItsCode)
{
    model->records().change([&](learnapp::RecordsEdit& s) { s.studyGoals.clear(); });
    const auto view = open("0580");
    EXPECT_EQ(text(*view, "detail.title"), "0580 · 累计掌握情况");
    EXPECT_FALSE(view->findChild<QWidget*>("detail.summary"));
    click(*view, "detail.close");
    EXPECT_EQ(closed, 1);
}

TEST_F(CourseDetailViewTest, AnUnassessedGoalShowsItsTargetsAndNoTrend)
{
    const auto view = open("0455"); // untiered
    EXPECT_TRUE(text(*view, "detail.summary").startsWith("目标：2027 · 无分层 · "));
    EXPECT_EQ(text(*view, "detail.score"), "尚未测评");
    // Shown once the sheet's last redraw is (a change of the records may redraw it meanwhile).
    EXPECT_TRUE(waitUntil([&] { return shown(*view, "detail.requirement"); }));
    EXPECT_FALSE(view->findChild<QWidget*>("detail.unmapped"));
    // The trend is computed off the main thread and drawn into its place when it comes.
    EXPECT_TRUE(waitUntil([&] { return shown(*view, "detail.noTrend"); }, 60000));
    EXPECT_FALSE(view->findChild<QWidget*>("detail.trendPending"));
    EXPECT_TRUE(shown(*view, "detail.noMocks"));
    EXPECT_FALSE(all(*view, "detail.chapter").empty());
    // Without AI the note appears and the buttons stay enabled.
    EXPECT_TRUE(shown(*view, "recommendations.aiNote"));
}

TEST_F(CourseDetailViewTest, AStudentsManyMocksAreAllListedInOrderAfterTheSheetIsMade)
{
    // More handed-in mocks than one turn makes; every seventh one abandoned.
    const std::size_t count = 2 * learnapp::RowsByTurns::rowsPerTurn + 10;
    auto blueprint = learnkit::ExamBlueprints::papers("0455", learnkit::CourseTier::core).at(0);
    blueprint.tier = std::nullopt; // an untiered course
    const auto handedIn = [&](std::size_t i) {
        learnkit::ExamPaper paper;
        paper.id = learnkit::Uuid::random();
        paper.blueprint = blueprint;
        paper.blueprint.title = "Paper " + std::to_string(i);
        learnkit::SessionRecord session({}, "模拟考试 · " + blueprint.id, "focus", std::nullopt);
        session.studentID = model->student().id;
        session.startedAt = learnkit::Date(780000000 + 10000.0 * static_cast<double>(i));
        session.endedAt = session.startedAt + 3600;
        learnkit::MockSession mock(paper, session.startedAt);
        mock.completedAt = session.endedAt;
        mock.abandoned = i % 7 == 0;
        session.mock = mock;
        return session;
    };
    model->records().change([&](learnapp::RecordsEdit& s) {
        for (std::size_t i = 0; i < count; ++i) s.sessions.push_back(handedIn(i));
    });
    const auto components = [](const QWidget& view) {
        std::vector<QString> texts;
        for (const auto* label : all<QLabel>(view, "detail.mockComponent")) texts.push_back(label->text());
        return texts;
    };

    learnapp::CourseDetailView view(model->students(), "0455", [] {});
    // The turn that makes the sheet makes only the first of them.
    EXPECT_EQ(components(view).size(), learnapp::RowsByTurns::rowsPerTurn);
    view.show();
    // Redrawn while its rows are still being made: the list is whole once, not twice.
    model->records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(handedIn(count)); });
    ASSERT_TRUE(waitUntil([&] { return components(view).size() == count + 1; }, 60000));
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const auto listed = components(view);
    ASSERT_EQ(listed.size(), count + 1);
    for (std::size_t i = 0; i <= count; ++i) EXPECT_EQ(listed[i], QString("Paper %1").arg(i));
    const auto results = all<QLabel>(view, "detail.mockScore");
    ASSERT_EQ(results.size(), count + 1);
    EXPECT_EQ(results[7]->text(), "中断 / 已放弃");
    EXPECT_NE(results[8]->text(), "中断 / 已放弃");
}

} // namespace
