/*
 * Tests the study plan sheet: today's tasks, the weekend split, the dates, and the way from
 * preparing a paper to starting it. The fixture sets the student's zone and the clock first,
 * because the plan depends on both. Where a test needs the tasks themselves, it computes them from
 * the same clock, student and goals and matches each to its row by id. Views stay open while
 * records or settings change and must redraw to follow them.
 */
#include "learnapp/screens/study/study_schedule_view.hpp"

#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnkit/curriculum/study_schedule.hpp"
#include "study_screen_test.hpp"

#include <QCheckBox>
#include <QTimer>

namespace {

using namespace testsupport;
using namespace learnkit;
using learnapp::AppModel;

class StudyScheduleViewTest : public StudyScreenTest {
protected:
    StudyScheduleViewTest()
    {
        // The zone is pinned so that the day on screen does not depend on the machine or on the
        // profile's own zone. A weekday gives a plan of six small papers and no full ones.
        setZone("Asia/Shanghai");
        bed.clock->date = Calendar("Asia/Shanghai").date(2026, 12, 16, 10); // a Wednesday
    }

    void setZone(const std::string& zone)
    {
        model->records().change([&](learnapp::RecordsEdit& s) {
            for (auto& profile : s.students.whole()) profile.timeZoneID = zone;
        });
        settle();
    }

    std::unique_ptr<learnapp::StudyScheduleView> open()
    {
        // The sheet is presented as well as the view shown, because starting a paper must close
        // it.
        present(AppModel::Sheet::studySchedule);
        auto view = std::make_unique<learnapp::StudyScheduleView>(learnapp::paperScreenPartsOf(*model), false);
        view->show();
        settle();
        return view;
    }

    std::vector<ScheduledPaperTask> today() const
    {
        // Reads the clock, student and goals at the time of the call; a list taken before one of
        // them changes keeps the old blueprints.
        return StudySchedule::tasks(bed.clock->date, student(), model->records().store().studyGoals);
    }
    static QStringList texts(const QWidget& view, const char* name)
    {
        QStringList result;
        for (auto* label : all<QLabel>(view, name)) result << label->text();
        return result;
    }
    static QWidget* row(const QWidget& view, const ScheduledPaperTask& task)
    {
        // Rows carry their task id as a dynamic property. The result is null when the task is not
        // on display, so a caller that does not check must ask only for a displayed task.
        for (auto* row : all<QWidget>(view, "schedule.task"))
            if (row->property("taskID").toString().toStdString() == task.id()) return row;
        return nullptr;
    }
};

TEST_F(StudyScheduleViewTest, TodayListsTheDailyPapersWithTheirBudgetAndState)
{
    const auto tasks = today();
    ASSERT_EQ(tasks.size(), 6u) << "every course has a goal";
    const auto view = open();
    EXPECT_EQ(text(*view, "schedule.title"), QString::fromStdString(student().name) + " · 每日六科与周末计划");
    EXPECT_EQ(texts(*view, "schedule.groupTitle"), QStringList{"今天 · 12月16日 星期三"});
    std::int64_t minutes = 0;
    for (const auto& task : tasks) minutes += task.blueprint.minutes;
    EXPECT_EQ(text(*view, "schedule.summary"), QString("已交卷 0 / 6 · 答题预算 %1 分钟").arg(minutes));
    ASSERT_EQ(all<QWidget>(*view, "schedule.task").size(), 6u);
    const auto& first = tasks.front();
    auto* firstRow = row(*view, first);
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(text(*firstRow, "schedule.taskTitle"), QString::fromStdString(first.title()) + " · 每日小卷");
    EXPECT_EQ(text(*firstRow, "schedule.taskFacts"), QString("12月16日 星期三 · %1 分钟 · %2 分 · 待完成")
                                                         .arg(first.blueprint.minutes)
                                                         .arg(static_cast<int>(first.blueprint.marks)));
    for (auto* prepare : all<QAbstractButton>(*view, "schedule.prepare")) {
        EXPECT_EQ(prepare->text(), "生成本科新小卷");
        EXPECT_TRUE(prepare->isEnabled());
    }
    EXPECT_EQ(text(*view, "schedule.note"),
              "每天六科小卷；周末每天另加三套完整组件，共九项。下方预算只含答题，订正与休息另留时间。");
    EXPECT_FALSE(shown(*view, "schedule.prepared"));
    EXPECT_FALSE(shown(*view, "schedule.cancel"));
    EXPECT_FALSE(shown(*view, "paperProgress"));
}

TEST_F(StudyScheduleViewTest, HandInsCountBySubmissionNotByBlankPapers)
{
    const auto tasks = today();
    ASSERT_GE(tasks.size(), 3u);
    // One minute before the test clock, so the hand-ins fall on today.
    const auto at = bed.clock->date - 60;
    handIn(filledPaper(tasks[0].blueprint), at, std::nullopt); // awaiting marking
    handIn(filledPaper(tasks[1].blueprint), at, 0.5);          // marked
    // Handed in without an answer.
    handIn(filledPaper(tasks[2].blueprint), at, std::nullopt);
    model->records().change([&](learnapp::RecordsEdit& s) {
        // The last session is the third hand-in. With its attempts gone it is a blank submission,
        // so three papers were handed in but the summary counts two of six.
        const auto blank = s.sessions.whole().back().id;
        std::erase_if(s.attempts.whole(), [&](const Attempt& a) { return a.sessionID == blank; });
    });
    const auto view = open();
    EXPECT_TRUE(text(*view, "schedule.summary").startsWith("已交卷 2 / 6 · "));
    EXPECT_TRUE(text(*row(*view, tasks[0]), "schedule.taskFacts").endsWith(" · 已交卷 · 待批改/复核"));
    EXPECT_TRUE(text(*row(*view, tasks[1]), "schedule.taskFacts").endsWith(" · 已交卷 · 已评分"));
    EXPECT_TRUE(text(*row(*view, tasks[2]), "schedule.taskFacts").endsWith(" · 空白/作废交卷 · 需补做"));
}

TEST_F(StudyScheduleViewTest, OnSaturdayTheFullPapersJoinAndTheSwitchReplacesTheirMiniPapers)
{
    // Set before open(), so that the first layout is already Saturday's: six small papers and
    // three full ones, nine tasks.
    bed.clock->date = Calendar("Asia/Shanghai").date(2026, 12, 19, 10);
    const auto view = open();
    EXPECT_EQ(texts(*view, "schedule.groupTitle"), QStringList{"今天 · 12月19日 星期六"});
    EXPECT_EQ(all<QWidget>(*view, "schedule.task").size(), 9u);
    QStringList prepares;
    for (auto* prepare : all<QAbstractButton>(*view, "schedule.prepare")) prepares << prepare->text();
    EXPECT_EQ(prepares.count("生成本周完整卷"), 3);

    auto* replacement = find<QCheckBox>(*view, "schedule.replacement");
    EXPECT_FALSE(replacement->isChecked());
    replacement->click();
    settle();
    EXPECT_EQ(student().replaceWeekendMiniPapers, true);
    // The same checkbox is read again, so it has to outlive the redraw that its click causes.
    EXPECT_TRUE(replacement->isChecked());
    // Nine tasks less the three small papers that the full ones replace.
    EXPECT_EQ(all<QWidget>(*view, "schedule.task").size(), 6u);
    EXPECT_EQ(text(*view, "schedule.note"), "平日六科小卷；周末每天三套完整组件 + 其余三科小卷，共六项。");
}

TEST_F(StudyScheduleViewTest, TheWeekendListSplitsTheWeeksFullPapersBySaturdayAndSunday)
{
    const auto view = open();
    click(*view, "schedule.weekend");
    EXPECT_EQ(texts(*view, "schedule.groupTitle"), QStringList({"周六 · 数学、英语、综合科学", "周日 · 经济学、商务、会计"}));
    const auto groups = all<QWidget>(*view, "schedule.group");
    ASSERT_EQ(groups.size(), 2u);
    for (auto* group : groups) {
        EXPECT_EQ(all<QWidget>(*group, "schedule.task").size(), 3u);
        EXPECT_TRUE(text(*group, "schedule.summary").startsWith("已交卷 0 / 3 · 答题预算 "));
    }
    // The clock stands at Wednesday the 16th, so this week's Saturday is the 19th and its Sunday
    // the 20th.
    EXPECT_TRUE(text(*groups[0], "schedule.taskFacts").startsWith("12月19日 星期六 · "));
    EXPECT_TRUE(text(*groups[1], "schedule.taskFacts").startsWith("12月20日 星期日 · "));

    // Without goals no day has a task, yet both headers stay.
    model->records().change([](learnapp::RecordsEdit& s) { s.studyGoals.clear(); });
    settle();
    // The groups are looked up again, since the redraw may have replaced the earlier widgets.
    for (auto* group : all<QWidget>(*view, "schedule.group"))
        EXPECT_EQ(text(*group, "schedule.summary"), "已交卷 0 / 0 · 答题预算 0 分钟");
    click(*view, "schedule.today");
    EXPECT_EQ(all<QWidget>(*view, "schedule.group").size(), 1u);
}

TEST_F(StudyScheduleViewTest, DatesFollowTheStudentsTimeZoneAndTheMinuteRedraw)
{
    // 20:00 on Wednesday in New York is already Thursday in Shanghai.
    bed.clock->date = Calendar("America/New_York").date(2026, 12, 16, 20);
    const auto view = open();
    // New York is 13 hours behind Shanghai in December: 20:00 on the 16th there is 09:00 on the
    // 17th in the student's zone.
    EXPECT_EQ(texts(*view, "schedule.groupTitle"), QStringList{"今天 · 12月17日 星期四"});
    setZone("America/New_York");
    EXPECT_EQ(texts(*view, "schedule.groupTitle"), QStringList{"今天 · 12月16日 星期三"});
    setZone("Nowhere/Unknown");
    // An unknown zone name must fall back to Calendar::current() and still give a date.
    EXPECT_EQ(view->dateText(bed.clock->date),
              QString::fromStdString(Calendar::current().format(bed.clock->date, "M月d日 EEEE")));

    // The plan is recomputed every minute with the time then.
    setZone("America/New_York");
    // 86400 seconds move the clock to 20:00 on Thursday the 17th. The test sends the view no
    // change for this, so the minute timer has to bring the new date.
    bed.clock->date = bed.clock->date + 86400;
    QTimer* minute = nullptr;
    // The timer is recognised only by its interval of 60000 ms, so a second timer with that
    // interval would make the choice unclear.
    for (auto* timer : view->findChildren<QTimer*>())
        if (timer->interval() == 60000) minute = timer;
    ASSERT_NE(minute, nullptr);
    EXPECT_TRUE(minute->isActive());
    // start(0) also sets the interval to 0, so the timer fires as soon as the event loop runs and
    // the test need not wait a minute.
    minute->start(0);
    EXPECT_TRUE(waitUntil([&] { return texts(*view, "schedule.groupTitle") == QStringList{"今天 · 12月17日 星期四"}; }, 20000));
}

TEST_F(StudyScheduleViewTest, APreparedTaskPaperCanBeStartedEvenWithTheServiceOff)
{
    const auto tasks = today();
    const auto view = open();
    auto* prepare = find<QAbstractButton>(*row(*view, tasks[0]), "schedule.prepare");
    prepare->click();
    settle();
    ASSERT_TRUE(waitUntil([&] { return engine->requests == 1; }, 20000));
    settle();
    EXPECT_TRUE(shown(*view, "schedule.cancel"));
    EXPECT_TRUE(shown(*view, "paperProgress"));
    // One preparation blocks the prepare buttons of all tasks, not just its own, and the weekend
    // switch too, which would change the list under it.
    for (auto* button : all<QAbstractButton>(*view, "schedule.prepare")) EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(find<QCheckBox>(*view, "schedule.replacement")->isEnabled());

    engine->answer(filledPaper(tasks[0].blueprint));
    ASSERT_TRUE(preparationEnded());
    EXPECT_FALSE(shown(*view, "schedule.cancel"));
    // The paper belongs to the task whose blueprint it has, so just one of the six rows shows it.
    ASSERT_EQ(all<QWidget>(*view, "schedule.prepared").size(), 1u);
    EXPECT_EQ(text(*row(*view, tasks[0]), "schedule.prepared"), QString("已备卷 · %1 分钟").arg(tasks[0].blueprint.minutes));

    useAI(false);
    for (auto* button : all<QAbstractButton>(*view, "schedule.prepare")) EXPECT_FALSE(button->isEnabled());
    // Starting a prepared paper needs no generation, so it stays possible while every prepare
    // button is off.
    EXPECT_TRUE(enabled(*row(*view, tasks[0]), "schedule.start"));

    // Another length is another paper: no task matches it any more.
    useAI(true);
    model->papers().setDailyMinutes(60);
    settle();
    EXPECT_TRUE(all<QWidget>(*view, "schedule.prepared").empty());
}

TEST_F(StudyScheduleViewTest, CancellingStopsThePreparationAndKeepsNothing)
{
    const auto tasks = today();
    const auto view = open();
    click(*row(*view, tasks[1]), "schedule.prepare");
    ASSERT_TRUE(waitUntil([&] { return engine->requests == 1; }, 20000));
    settle();
    click(*view, "schedule.cancel");
    ASSERT_TRUE(preparationEnded());
    EXPECT_EQ(model->papers().paperPreparation()->status, learnapp::PaperPreparationState::Status::cancelled);
    EXPECT_FALSE(shown(*view, "schedule.cancel"));
    EXPECT_EQ(text(*view, "paperProgress.message"), "已取消生成，未保存残缺试卷。");
    EXPECT_FALSE(model->papers().preparedPaper());
    EXPECT_TRUE(model->records().store().examPapers.empty());
}

TEST_F(StudyScheduleViewTest, StartingClosesTheSheetBeforeTheMockBegins)
{
    const auto tasks = today();
    const auto view = open();
    click(*row(*view, tasks[0]), "schedule.prepare");
    engine->answer(filledPaper(tasks[0].blueprint));
    ASSERT_TRUE(preparationEnded());
    bool sheetWasClosed = false;
    QObject::connect(&*model, &AppModel::changed, [&] {
        // The flag notes, at each change that finds a mock as the last session, whether the sheet
        // was already gone; the latest such change wins. It stays false if no change is announced
        // with a mock in place.
        if (!model->records().store().sessions.empty() && model->records().store().sessions.back().mock)
            sheetWasClosed = !model->navigation().presented(AppModel::Sheet::studySchedule);
    });
    click(*row(*view, tasks[0]), "schedule.start");
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::studySchedule));
    ASSERT_FALSE(model->records().store().sessions.empty());
    ASSERT_TRUE(model->records().store().sessions.back().mock);
    EXPECT_EQ(model->records().store().sessions.back().mock->paper.blueprint, tasks[0].blueprint);
    EXPECT_TRUE(sheetWasClosed);
}

} // namespace
