/*
 * Checks the learning overview against a live application model: tests change records, AI settings
 * or reports through the model, and the view has to follow. Clicks run the other way, and their
 * effect is read from the navigation and reports controllers. The fixture supplies the model and
 * clock, and settle() comes between a change and the check of what the view then draws.
 */
#include "learnapp/screens/learning/learning_overview_view.hpp"

#include "../screen_fixture.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "support/held_grading.hpp"

#include <QAbstractButton>

namespace {

using namespace testsupport;
using learnapp::AppModel;

class LearningOverviewViewTest : public ScreenTest {
protected:
    std::unique_ptr<learnapp::LearningOverviewView> open()
    {
        auto view = std::make_unique<learnapp::LearningOverviewView>(learnapp::dashboardPartsOf(*model));
        view->show();
        settle();
        return view;
    }

    // A written answer of the current student that waits for its marks.
    void pendingAnswer(std::optional<std::string> status)
    {
        // The session spans from 100 to 10 before the clock's now and the answer lies at 50, so
        // the answer falls inside its own session.
        learnkit::SessionRecord record;
        record.id = learnkit::Uuid::random();
        record.startedAt = bed.clock->date - 100;
        record.endedAt = bed.clock->date - 10;
        record.studentID = model->students().student().id;
        record.mode = "focus";
        learnkit::Attempt attempt;
        attempt.id = learnkit::Uuid::random();
        // Ties the answer to the session, so both are added in the same change below and no
        // observer sees one without the other.
        attempt.sessionID = record.id;
        attempt.questionID = "w1";
        // No option is chosen; the answer is carried by responseText instead.
        attempt.selectedIndex = -1;
        attempt.responseText = "answer";
        attempt.date = bed.clock->date - 50;
        attempt.gradingStatus = std::move(status);
        model->records().change([&](learnapp::RecordsEdit& s) {
            s.sessions.push_back(record);
            s.attempts.push_back(attempt);
        });
        settle();
    }
};

TEST_F(LearningOverviewViewTest, TodayShowsEveryCourseAndTheCoursesWithGoals)
{
    const auto view = open();
    EXPECT_EQ(text(*view, "overview.completed"), "0 / 6 科达标");
    EXPECT_EQ(all(*view, "overview.progress").size(), 6u);
    EXPECT_EQ(text(*view, "overview.advice"), "先完成尚未达标科目的一道新题，逐步积累掌握证据。");
    // The expected number comes from the model, so this holds however many courses the fixture's
    // student has.
    EXPECT_EQ(all(*view, "overview.course").size(), model->students().courseInsights().size());
    EXPECT_FALSE(shown(*view, "overview.latestReport"));
}

TEST_F(LearningOverviewViewTest, TheRetryButtonAppearsOnlyForFailedMarking)
{
    const auto view = open();
    // Each call adds a new session and answer under random ids, so the earlier ones remain: by the
    // third call one failed answer among three is enough to show the button.
    pendingAnswer("needsReview");
    pendingAnswer(std::nullopt);
    EXPECT_FALSE(shown(*view, "overview.retry"));
    pendingAnswer("serviceFailed");
    EXPECT_TRUE(shown(*view, "overview.retry"));
    // Visibility and enablement are separate: a failed marking shows the button, while the AI
    // setting and a marking in progress are used here to check whether it can be pressed.
    auto ai = model->ai().configuration();
    ai.enabled = true;
    model->ai().useConfiguration(ai);
    settle();
    EXPECT_TRUE(enabled(*view, "overview.retry"));
    testsupport::holdGrading(*model, 1);
    settle();
    EXPECT_FALSE(enabled(*view, "overview.retry"));
}

TEST_F(LearningOverviewViewTest, ItsEntriesOpenTheirSheets)
{
    const auto view = open();
    click(*view, "overview.profile");
    EXPECT_TRUE(model->navigation().presented(AppModel::Sheet::studentProfile));
    EXPECT_FALSE(model->navigation().studentEntryRequired());

    click(*view, "overview.reports");
    EXPECT_TRUE(model->reports().reportsVisible());
    // The general entry opens the reports without picking one; the latest-report link further down
    // does set an id.
    EXPECT_FALSE(model->reports().reportToOpenID());

    const auto report = model->reports().report(learnkit::ReportPeriod::week, bed.clock->date, std::nullopt, bed.clock->date);
    settle();
    EXPECT_TRUE(text(*view, "overview.latestReport").startsWith("最近报告：周报 · "));
    EXPECT_TRUE(text(*view, "overview.latestReport").endsWith(" · 版本 1"));
    click(*view, "overview.latestReport");
    EXPECT_EQ(model->reports().reportToOpenID(), report.id);

    const auto cards = all<QAbstractButton>(*view, "overview.course");
    ASSERT_FALSE(cards.empty());
    // Copied out before the click, because the card pointer must not be used once the view has
    // redrawn.
    const auto code = cards.front()->property("courseCode").toString().toStdString();
    cards.front()->click(); // the redraw replaces the cards
    settle();
    EXPECT_EQ(model->navigation().detailCourseCode(), code);
}

} // namespace
