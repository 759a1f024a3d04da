#include "learnapp/screens/learning/course_detail_view.hpp"

#include "../screen_fixture.hpp"
#include "learnapp/controller/students_controller.hpp"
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

} // namespace
