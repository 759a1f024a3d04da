// How long the controller's queries and the dashboard's figures take on two years of records, each
// read three times (the first read fills what later reads reuse), then once more after one new
// answer; for comparison, the earlier way of the same queries (a copy of the student's answers,
// mastery grouped per course and per day). Prints milliseconds per read and the peak resident
// memory; runs headless.
//
//   query_timings [records file]   (default: the two-year fixture, written to a temporary folder)

#include "bench/local_environment.hpp"
#include "bench/records_fixture.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/ai/knowledge_coverage_view.hpp"
#include "learnapp/screens/dashboard/dashboard_metrics.hpp"
#include "learnapp/screens/dashboard/dashboard_sidebar.hpp"
#include "learnkit/insights/course_mastery.hpp"
#include "learnkit/insights/course_trend.hpp"
#include "learnkit/insights/student_records.hpp"
#include "learnkit/records/record_queries.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using namespace learnkit;

// Wall time, so waiting counts as well as computing. A result the work discards is destroyed
// before the work returns, so freeing a copied vector is part of the figure.
double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Prints each read in its own column instead of an average, which keeps a costly first read
// visible beside the later ones. Work that cannot simply be repeated, such as the launch, passes
// reads = 1.
void time(const char* name, const std::function<void()>& work, int reads = 3)
{
    std::printf("%-34s", name);
    for (int i = 0; i < reads; ++i) std::printf(" %9.2f", millisecondsOf(work));
    std::printf("  ms\n");
    // Shows the finished line before the next, possibly long, step even when the output goes to a
    // pipe.
    std::fflush(stdout);
}

// The earlier queries: the student's answers copied, mastery grouped again for every course and day.
std::vector<Attempt> copiedAttempts(const LearningStore& s, const Uuid& student)
{
    // An answer is matched to the student through its session, so the session ids are gathered
    // once before the pass over all answers.
    const auto ids = recordQueries::sessionIDsOf(s, student);
    std::vector<Attempt> copy;
    for (const auto& a : s.attempts)
        if (ids.contains(a.sessionID)) copy.push_back(a);
    return copy;
}

// A course without a goal at `now` gives a null goal and is left out, so the result can be shorter
// than the curriculum.
std::vector<CourseInsight> insightsCourseByCourse(const LearningStore& s, const StudentProfile& student, Date now)
{
    std::vector<CourseInsight> result;
    for (const auto& course : CambridgeCurriculum::courses())
        if (const auto* goal = s.goal(student.id, course.id, now))
            result.push_back(LearningInsights::course(s, *goal, student.calendar(), now));
    return result;
}

// Counts the days with a score among the last 30, today included (offsets -29 to 0). A day without
// a goal or a score adds nothing.
std::size_t trendDayByDay(const LearningStore& s, const StudentProfile& student, const std::string& course, Date now)
{
    const auto calendar = student.calendar();
    const auto today = calendar.startOfDay(now);
    std::size_t points = 0;
    for (int offset = -29; offset <= 0; ++offset) {
        // The last millisecond of the day: the start of the next day less 0.001 s. At 15:00 today,
        // offset -1 ends yesterday at 23:59:59.999, while offset 0 ends tonight, still ahead, so
        // std::min below takes 15:00 instead.
        const auto end = calendar.addingDays(calendar.addingDays(today, offset), 1) - 0.001;
        const auto* goal = s.goal(student.id, course, std::min(now, end));
        if (goal && LearningInsights::course(s, *goal, calendar, std::min(now, end)).score) ++points;
    }
    return points;
}

// Linux gives ru_maxrss in kilobytes, so 524288 becomes 512. It is a high-water mark that never
// falls: a later figure includes every earlier step, building the fixture too.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is made, which picks its platform as it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    // A given file is copied into the temporary folder, so the answer appended later is not saved
    // over the original.
    if (argc > 1)
        std::filesystem::copy_file(argv[1], root / "learning.json");
    else
        std::ofstream(root / "learning.json", std::ios::binary) << writeLearningStore(benchfixture::twoYearRecords());
    // The stream above was a temporary, closed at the end of its statement, so the size is that of
    // the whole file. These are megabytes of 1e6 bytes, unlike those of peakMegabytes().
    std::printf("records file: %.0f MB\n", static_cast<double>(std::filesystem::file_size(root / "learning.json")) / 1e6);

    const auto environment = benchfixture::localEnvironment(folder);

    // Declared outside the timed work, because everything below uses the model that the launch
    // creates.
    std::unique_ptr<learnapp::AppModel> model;
    time(
        "launch until the records are read",
        [&] {
            model = std::make_unique<learnapp::AppModel>(environment);
            model->recoverIfNeeded();
            while (model->records().loading()) QCoreApplication::processEvents();
        },
        1);
    auto& m = *model;
    std::printf("attempts: %zu, after launch: %ld MB peak\n", m.records().store().attempts.size(), peakMegabytes());
    // Needs records with at least one study goal; its course serves all the single-course timings.
    const auto course = m.records().store().studyGoals.front().courseCode;

    learnapp::DashboardMetrics metrics(learnapp::dashboardPartsOf(m));
    learnapp::DashboardSidebar sidebar(learnapp::dashboardPartsOf(m));
    learnapp::KnowledgeCoverageView coverage(learnapp::dashboardPartsOf(m));
    // Shown and laid out before any timing, so the cost of first showing it stays out of its
    // refresh figures.
    coverage.show();
    QCoreApplication::processEvents();

    std::printf("-- the earlier way\n");
    const auto student = m.views().student();
    time("copied studentAttempts", [&] { (void)copiedAttempts(m.records().store(), student.id).size(); });
    // Copies all the student's answers before dropping those not reviewable, so the copy's cost is
    // in this figure too.
    time("copied pending/reviewable count", [&] {
        auto copy = copiedAttempts(m.records().store(), student.id);
        std::erase_if(copy, [](const Attempt& a) { return !recordQueries::isReviewable(a); });
    });
    time("courseInsights course by course", [&] { (void)insightsCourseByCourse(m.records().store(), student, m.views().now()); });
    time("courseTrend day by day", [&] { (void)trendDayByDay(m.records().store(), student, course, m.views().now()); });
    std::printf("-- now\n");
    // One list for both runs, before and after the new answer, so their lines can be compared one
    // by one.
    const auto all = [&] {
        time("studentAttempts", [&] { (void)m.views().studentAttempts().size(); });
        time("pendingAnswers", [&] { (void)m.views().pendingAnswers().size(); });
        time("reviewableAnswers", [&] { (void)m.views().reviewableAnswers().size(); });
        time("practiceAttempts", [&] { (void)m.views().practiceAttempts().size(); });
        time("lastScoreText", [&] { (void)m.views().lastScoreText(); });
        time("displayedQuestionNumber", [&] { (void)m.views().displayedQuestionNumber(); });
        time("students.courseInsights", [&] { (void)m.students().courseInsights(); });
        time("students.insight(course)", [&] { (void)m.students().insight(course, m.views().now()); });
        time("students.todayCourseProgress", [&] { (void)m.students().todayCourseProgress(); });
        time("students.latestGradingDate", [&] { (void)m.students().latestStudentGradingDate(); });
        time("courseTrend", [&] { (void)m.students().courseTrend(course, m.views().now()); });
        time("DashboardMetrics::refresh", [&] { metrics.refresh(); });
        time("DashboardSidebar::refreshCounts", [&] { sidebar.refreshCounts(); });
        time("KnowledgeCoverageView::refresh", [&] { coverage.refresh(); });
    };
    all();
    time("weekly report", [&] { (void)m.reports().report(ReportPeriod::week, m.views().now(), std::nullopt, m.views().now()); });

    // One more answer, as a submit appends it.
    auto answer = m.records().store().attempts.back();
    // The copy needs an id of its own, or two answers would share one. It keeps its sessionID and
    // so belongs to the same student as the answer it was copied from.
    answer.id = Uuid::random();
    answer.date = m.views().now();
    // Timed once: a second read would append the same answer again under the same id.
    time(
        "one answer appended and saved",
        [&] { m.records().change([&](learnapp::RecordsEdit& r) { r.attempts.push_back(answer); }); }, 1);
    std::printf("-- after one new answer\n");
    all();
    // The peak of the whole run, the copies made by the earlier way included.
    std::printf("peak resident memory: %ld MB\n", peakMegabytes());
    model.reset();
    return 0;
}
