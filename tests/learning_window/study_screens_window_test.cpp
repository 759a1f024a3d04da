// The study guide, the study schedule and the daily paper panel on a real X server: every text
// readable (3:1), and with FOCUSDESK_SCREENSHOT_DIR set, a screenshot of each state.
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/screens/study/daily_paper_setup_view.hpp"
#include "learnapp/screens/study/study_guide_view.hpp"
#include "learnapp/screens/study/study_screen_test.hpp"
#include "learnapp/shell/root_view.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/study_schedule.hpp"
#include "support/readable_screen.hpp"

#include <QScrollArea>

namespace {

using namespace testsupport;
using learnapp::AppModel;

class StudyScreensWindowTest : public StudyScreenTest {
protected:
    StudyScreensWindowTest()
    {
        bed.clock->date = learnkit::Calendar::current().date(2026, 12, 19, 10); // a Saturday
        root.resize(1180, 830);
        root.show();
        settle();
    }

    // Brings a widget of the sheet or the dashboard into view.
    static void scrollTo(QWidget* widget)
    {
        for (auto* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
                scroll->ensureWidgetVisible(widget, 0, 40);
                return;
            }
    }

    learnapp::RootView root{*model};
};

TEST_F(StudyScreensWindowTest, StudyGuideSections)
{
    model->navigation().present(AppModel::Sheet::studyGuide);
    expectReadable(root, "study-guide");
    for (auto* segment : all<QAbstractButton>(root, "guide.section"))
        if (segment->text() == "每周模拟") segment->click();
    expectReadable(root, "study-guide-weekly");
}

TEST_F(StudyScreensWindowTest, StudyScheduleWithAPreparedAndARunningPaper)
{
    const auto tasks = learnkit::StudySchedule::tasks(bed.clock->date, student(), model->records().store().studyGoals);
    ASSERT_FALSE(tasks.empty());
    handIn(filledPaper(tasks[1].blueprint), bed.clock->date - 60, std::nullopt);
    model->papers().prepareScheduled(tasks[0]);
    ASSERT_TRUE(waitUntil([&] { return engine->requests == 1; }, 20000));
    model->navigation().present(AppModel::Sheet::studySchedule);
    settle();
    scrollTo(find(root, "paperProgress"));
    expectReadable(root, "study-schedule-preparing");

    engine->answer(filledPaper(tasks[0].blueprint));
    ASSERT_TRUE(preparationEnded());
    model->navigation().present(AppModel::Sheet::studySchedule);
    expectReadable(root, "study-schedule-prepared");
    click(root, "schedule.weekend");
    expectReadable(root, "study-schedule-weekend");
}

TEST_F(StudyScreensWindowTest, DailyPaperPanelOnTheDashboard)
{
    const auto blueprint
        = learnkit::DailyPaperBlueprints::make("0580", learnkit::CourseTier::extended, 30, model->selection().selected());
    auto saved = filledPaper(blueprint);
    saved.id = learnkit::Uuid::random();
    model->records().change([&](learnapp::RecordsEdit& s) { s.examPapers.push_back(saved); });
    handIn(filledPaper(blueprint), bed.clock->date - 3600, 0.75);
    model->papers().prepareDailyPaper();
    ASSERT_TRUE(waitUntil([&] { return engine->requests == 1; }, 20000));
    settle();
    scrollTo(find(root, "dashboard.dailyPaper"));
    expectReadable(root, "daily-paper-preparing");

    engine->answer(filledPaper(blueprint));
    ASSERT_TRUE(preparationEnded());
    scrollTo(find(root, "dailyPaper.score"));
    expectReadable(root, "daily-paper-prepared");
}

} // namespace
