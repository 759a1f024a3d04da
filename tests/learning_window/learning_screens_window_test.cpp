// The learning screens over two months of a student's records, rendered on a real X server: every
// text readable (3:1), and with FOCUSDESK_SCREENSHOT_DIR set, a screenshot of each state.
#include "bench/records_fixture.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "learnapp/shell/root_view.hpp"
#include "support/readable_screen.hpp"

#include <algorithm>

namespace {

using namespace testsupport;
using learnapp::AppModel;

class LearningScreensWindowTest : public ScreenTest {
protected:
    LearningScreensWindowTest()
    {
        auto history = benchfixture::recordsOfDays(30);
        learnkit::Date last = history.sessions.front().startedAt;
        for (const auto& session : history.sessions) last = std::max(last, session.endedAt.value_or(session.startedAt));
        bed.clock->date = last + 60;
        const auto student = history.students.front().id;
        model->records().load(std::move(history));
        root.resize(1180, 830);
        root.show();
        settle();
        // The student chooses their profile on the profile sheet.
        model->navigation().present(AppModel::Sheet::studentProfile);
        model->students().useStudentProfile(student);
        settle();
    }

    learnapp::RootView root{*model};
};

TEST_F(LearningScreensWindowTest, OverviewAndCourseDetail)
{
    expectReadable(root, "learning-overview");
    const auto courses = all<QAbstractButton>(root, "overview.course");
    ASSERT_FALSE(courses.empty());
    courses.front()->click();
    expectReadable(root, "course-detail");
}

TEST_F(LearningScreensWindowTest, ReportsSheetWithTodaysReport)
{
    model->reports().openReports(std::nullopt);
    expectReadable(root, "reports");
}

TEST_F(LearningScreensWindowTest, StudentProfileSheet)
{
    model->navigation().present(AppModel::Sheet::studentProfile);
    expectReadable(root, "student-profile");
}

} // namespace
