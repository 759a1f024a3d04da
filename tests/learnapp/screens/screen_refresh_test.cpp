#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/shell/root_view.hpp"

#include "login_first_root.hpp"
#include "screen_fixture.hpp"
#include "support/question_fixtures.hpp"

#include <map>
#include <set>

namespace {

using namespace testsupport;
using learnapp::VisibleRefresh;
using learnkit::Attempt;

// The dashboard's parts and what each one draws from.
const std::vector<const char*> dashboardParts{
    "dashboard.stateRefresh",   // session, background work and the exam scope
    "dashboard.recordsRefresh", // the sidebar's counts and the recent sessions
    "dashboard.metricsRefresh", // the three tiles
    "overview.figuresRefresh",  // today's targets
    "overview.coursesRefresh",  // the course cards
    "overview.retryRefresh",    // the retry of failed marking
    "coverage.refresh",         // the knowledge coverage of the chosen chapters
};

class ScreenRefreshTest : public ScreenTest {
protected:
    ScreenRefreshTest()
    {
        root.resize(1180, 830);
        root.show();
        settle();
    }

    std::map<std::string, int> draws() const
    {
        std::map<std::string, int> counts;
        for (const char* part : dashboardParts) {
            const auto* refresh = root.findChild<VisibleRefresh*>(QString::fromUtf8(part));
            counts[part] = refresh ? refresh->redraws() : -1;
        }
        return counts;
    }

    // The parts drawn since `before`; a part drawn more than once in one go is named twice.
    std::multiset<std::string> drawnSince(const std::map<std::string, int>& before) const
    {
        std::multiset<std::string> drawn;
        for (const auto& [part, count] : draws())
            for (int i = before.at(part); i < count; ++i) drawn.insert(part);
        return drawn;
    }

    // One graded answer of the current student in a closed session.
    void recordAnswer()
    {
        learnkit::SessionRecord session;
        session.id = learnkit::Uuid::random();
        session.startedAt = bed.clock->date - 600;
        session.endedAt = bed.clock->date - 10;
        session.studentID = model->views().student().id;
        session.mode = "focus";
        const auto question = choiceQuestion("c1", *model->selection().selected().begin());
        model->records().change([&](learnapp::RecordsEdit& s) {
            s.sessions.push_back(session);
            s.attempts.push_back(Attempt::choice(session.id, question, question.correctIndex, bed.clock->date - 60));
        });
    }

    QString graded() const { return text(*find(root, "dashboard.gradedMetric"), "metric.value"); }

    learnapp::RootView root{*model};
};

TEST_F(ScreenRefreshTest, EachDashboardPartRedrawsOnceForTheChangesOfWhatItShowsAndOnlyThen)
{
    ASSERT_EQ(root.currentWidget()->objectName(), "root.dashboard");
    for (const auto& [part, count] : draws()) ASSERT_GE(count, 1) << part << ": drawn when first shown";
    const std::string everything[]
        = {"dashboard.stateRefresh",  "dashboard.recordsRefresh", "dashboard.metricsRefresh", "overview.figuresRefresh",
           "overview.coursesRefresh", "overview.retryRefresh",    "coverage.refresh"};
    struct Case {
        const char* change;
        std::function<void()> make;
        std::multiset<std::string> drawn;
    };
    const auto chapter = model->selection().chapters().back();
    const Case cases[] = {
        {"three answers in one turn",
         [&] {
             for (int i = 0; i < 3; ++i) recordAnswer();
         },
         {std::begin(everything), std::end(everything)}},
        {"a chapter chosen",
         [&] { model->selection().toggleChapter(chapter.id); },
         {"dashboard.stateRefresh", "dashboard.metricsRefresh", "coverage.refresh"}},
        {"the course detail opened", [&] { model->navigation().showCourseDetail("0580"); }, {"dashboard.stateRefresh"}},
        {"the course detail closed",
         [&] { model->navigation().dismiss(AppModel::Sheet::courseDetail); },
         {"dashboard.stateRefresh"}},
        {"a message shown", [&] { model->navigation().showMessage("x"); }, {"dashboard.stateRefresh"}},
        {"the message dismissed", [&] { model->navigation().dismissMessage(); }, {"dashboard.stateRefresh"}},
    };
    for (const auto& c : cases) {
        const auto before = draws();
        c.make();
        settle();
        EXPECT_EQ(drawnSince(before), c.drawn) << c.change;
    }
    EXPECT_EQ(graded(), "3");
}

// Nothing in the records changes at midnight, yet today's targets are another day's: the student's
// day is looked at every minute, and only a turned day redraws them.
TEST_F(ScreenRefreshTest, TodaysTargetsStartAgainWhenTheStudentsDayTurns)
{
    recordAnswer();
    settle();
    const auto counts = [&] {
        QStringList texts;
        for (const auto* count : all<QLabel>(root, "overview.progressCount")) texts << count->text();
        return texts.join(" ");
    };
    const auto today = counts();
    ASSERT_TRUE(today.contains(QStringLiteral("1 / "))) << today.toStdString();
    const auto day = model->views().student().calendar().day(bed.clock->date);

    auto before = draws();
    bed.clock->date = std::min(bed.clock->date + 60, day.end - 1);
    bed.clock->fire("studentDay");
    settle();
    EXPECT_TRUE(drawnSince(before).empty()) << "the same day";
    EXPECT_EQ(counts(), today);

    before = draws();
    bed.clock->date = day.end + 60;
    bed.clock->fire("studentDay");
    settle();
    EXPECT_EQ(drawnSince(before), (std::multiset<std::string>{"overview.figuresRefresh", "overview.coursesRefresh"}));
    EXPECT_FALSE(counts().contains(QStringLiteral("1 / "))) << counts().toStdString();
    EXPECT_EQ(graded(), "1");
}

TEST_F(ScreenRefreshTest, AHiddenDashboardDoesNoWorkAndCatchesUpOnceWithWhatIsCurrentWhenShown)
{
    root.hide();
    settle();
    const auto before = draws();
    recordAnswer();
    settle();
    recordAnswer();
    saveGradeStyle(learnkit::GradeStyle::letters);
    EXPECT_TRUE(drawnSince(before).empty());

    root.show();
    // Each part is drawn in the show itself or on a turn after it; what it shows is not painted before.
    for (const char* part : dashboardParts) {
        const auto* refresh = root.findChild<VisibleRefresh*>(QString::fromUtf8(part));
        if (drawnSince(before).count(part) == 0) {
            EXPECT_FALSE(qobject_cast<QWidget*>(refresh->parent())->updatesEnabled()) << part;
        }
    }
    settle();
    const auto drawn = drawnSince(before);
    EXPECT_EQ(drawn.size(), dashboardParts.size());
    for (const char* part : dashboardParts) EXPECT_EQ(drawn.count(part), 1u) << part;
    EXPECT_EQ(graded(), "2");
    EXPECT_EQ(text(*find(root, "dashboard.scoreMetric"), "metric.unit"), "练习等级");
    for (const char* part : dashboardParts)
        EXPECT_TRUE(qobject_cast<QWidget*>(root.findChild<VisibleRefresh*>(QString::fromUtf8(part))->parent())->updatesEnabled())
            << part;
    settle();
    EXPECT_EQ(drawnSince(before), drawn) << "nothing more once shown";
}

TEST_F(ScreenRefreshTest, ADashboardUnderAPracticeSessionIsCurrentWhenTheSessionEnds)
{
    openSession(choiceQuestion());
    ASSERT_EQ(root.currentWidget()->objectName(), "root.practice");
    const auto before = draws();
    recordAnswer();
    settle();
    recordAnswer();
    settle();
    EXPECT_TRUE(drawnSince(before).empty());

    model->sessionGuard().didUnlock();
    settle();
    ASSERT_EQ(root.currentWidget()->objectName(), "root.dashboard");
    EXPECT_EQ(graded(), "2");
}

// The root's screens are built when first called for, or ahead after the window's first paint.
class ScreenBuildingTest : public ScreenTest {
protected:
    bool built(const char* screen) const { return root.findChild<QWidget*>(QString::fromUtf8(screen)) != nullptr; }

    learnapp::RootView root{*model};
};

TEST_F(ScreenBuildingTest, AScreenBuiltWhenFirstCalledForShowsWhatIsCurrentAndTheRestFollowTheFirstPaint)
{
    ASSERT_EQ(root.currentWidget()->objectName(), "root.dashboard");
    EXPECT_FALSE(built("root.practice"));
    openSession(choiceQuestion());
    ASSERT_EQ(root.currentWidget()->objectName(), "root.practice");
    root.resize(1180, 830);
    root.show();
    settle();
    EXPECT_EQ(root.currentWidget()->findChildren<QWidget*>("question.option").size(), 3);
    // Built while nothing else waits: a turn at a time.
    EXPECT_TRUE(waitUntil([&] { return built("root.dashboard") && built("root.mock") && built("root.login"); }, 20000));

    model->sessionGuard().didUnlock();
    settle();
    ASSERT_EQ(root.currentWidget()->objectName(), "root.dashboard");
    EXPECT_EQ(text(*find(root, "dashboard.gradedMetric"), "metric.value"), "0");
}

// Switched to while its parts are still being made ahead, the dashboard comes whole once the records
// are read. Before that (here a file that cannot be read) it comes with the parts it has; the rest
// follow in turns of their own, drawn as if it had been made whole.
TEST(ScreenBuildingEntry, ADashboardSwitchedToBeforeItIsMadeComesWholeOnceTheRecordsAreRead)
{
    for (const bool readable : {true, false}) {
        LoginFirstRoot window(readable ? std::nullopt : std::optional<std::string>("{"));
        auto& [server, bed, model, root] = window;
        ASSERT_EQ(root.currentWidget()->objectName(), "root.login");
        ASSERT_EQ(root.findChild<QWidget*>("root.dashboard"), nullptr);
        ASSERT_EQ(model->records().usable(), readable);

        model->cloud().useLocalRecords();
        ASSERT_TRUE(waitUntil([&] { return root.currentWidget()->objectName() == "root.dashboard"; })) << readable;
        EXPECT_EQ(root.findChild<QWidget*>("start.start") != nullptr, readable) << "the last part";

        EXPECT_TRUE(waitUntil([&] { return root.findChild<QWidget*>("start.start") != nullptr; }, 20000)) << readable;
        settle();
        const auto* dashboard = root.findChild<QWidget*>("root.dashboard");
        for (const char* part : {"dashboard.stateRefresh", "dashboard.recordsRefresh", "dashboard.metricsRefresh"}) {
            const auto* refresh = dashboard->findChild<VisibleRefresh*>(QString::fromUtf8(part));
            ASSERT_NE(refresh, nullptr) << part;
            EXPECT_FALSE(refresh->stale()) << part << " " << readable;
        }
    }
}

} // namespace
