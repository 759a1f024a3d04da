/*
 * Shows the student's scheduled papers for today or for the weekend and lets each be generated and
 * started. The constructor builds the fixed frame; refresh() then reads student, clock, session
 * and records again, clears plan_ and fills it through group() and taskRow(). Clicks on the picker
 * and the switch, controller changes and the minute timer all end in refresh(), and the buttons
 * act through the controllers in parts_. No task or progress is kept between redraws; the view's
 * own state is just weekend_.
 */
#include "learnapp/screens/study/study_schedule_view.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/ai/paper_generation_progress_view.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/paper_screen_parts.hpp"
#include "learnapp/screens/common/segmented_picker.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/common/whole_number.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace learnapp {

using namespace learnkit;

namespace {

// In milliseconds, the unit QTimer::start() takes: 60 * 1000 = 60000.
constexpr int minute = 60 * 1000;

QString prepareText(ScheduledPaperKind kind)
{
    return kind == ScheduledPaperKind::daily ? QStringLiteral("生成本科新小卷") : QStringLiteral("生成本周完整卷");
}

} // namespace

// The clock given to the progress view captures views itself and not the parameter parts, which
// need not live past the constructor. The views object must outlive the progress view.
StudyScheduleView::StudyScheduleView(const PaperScreenParts& parts, bool weekend, QWidget* parent)
    : Card(palette::canvas(), 12, parent), parts_(parts), weekend_(weekend),
      title_(style::label("schedule.title", style::title2())),
      picker_(new SegmentedPicker(
          "schedule.plan", QStringLiteral("学习计划"),
          {{"schedule.today", QStringLiteral("今日安排")}, {"schedule.weekend", QStringLiteral("周六三套 · 周日三套")}})),
      replacement_(
          style::toggle("schedule.replacement", QStringLiteral("周末完整卷替代对应科目的小卷"), style::ToggleStyle::switchBox)),
      note_(style::label("schedule.note", style::caption(), palette::muted(), true)), plan_(nullptr),
      progress_(new PaperGenerationProgressView([&views = parts.views] { return views.now(); })),
      cancel_(style::button("schedule.cancel", style::ButtonStyle::bordered)), minute_(new QTimer(this))
{
    setObjectName("schedule");
    setFixedSize(900, 690);
    setOutline(palette::faded(Qt::white, 0.1));

    auto* close = style::button("schedule.close", style::ButtonStyle::bordered);
    close->setText(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this,
            [this] { parts_.navigation.dismiss(NavigationController::Sheet::studySchedule); });

    // Index 0 is today and 1 the weekend, following the order of the segments in the initialiser
    // list. The click handler below uses the same numbers, so reordering the segments means
    // changing both places.
    picker_->setCurrent(weekend_ ? 1 : 0);
    for (auto* segment : picker_->findChildren<QAbstractButton*>())
        connect(segment, &QAbstractButton::clicked, this, [this] {
            // The index is read from the picker and not from the clicked segment, so the picker
            // must have moved its selection before this runs.
            weekend_ = picker_->current() == 1;
            refresh();
        });
    // The switch shows the stored value; a refused or failed save puts it back on the next redraw.
    connect(replacement_, &QCheckBox::clicked, this, [this](bool on) {
        parts_.papers.setWeekendReplacement(on);
        refresh();
    });

    cancel_->setText(QStringLiteral("取消备卷"));
    connect(cancel_, &QPushButton::clicked, this, [this] { parts_.papers.cancelMockPreparation(); });

    // The groups are rebuilt at every redraw; the preparation card keeps running between redraws.
    auto* body = new QWidget;
    auto* bodyColumn = style::column(body, 14);
    bodyColumn->setContentsMargins(0, 8, 0, 8);
    // The groups get a nested layout of their own, so clearLayout(*plan_) in refresh() leaves the
    // progress card, the cancel row and the closing note in place.
    plan_ = new QVBoxLayout;
    plan_->setContentsMargins(0, 0, 0, 0);
    plan_->setSpacing(14);
    bodyColumn->addLayout(plan_);
    bodyColumn->addWidget(progress_);
    // The row is kept as a member because showPreparation() hides it as a whole, not just the
    // button in it.
    cancelRow_ = style::row({cancel_, nullptr});
    bodyColumn->addWidget(cancelRow_);
    style::addText(
        *bodyColumn, "schedule.closingNote", style::caption(), palette::muted(),
        QStringLiteral("每科完整卷的组件按周轮换。生成新卷需联网，准备好后点击开始；不会一次启动多份考试。"
                       "空白或全部作废不算完成，待批改的有效答卷标为已交卷。计划日按学生时区统计，补做记录按实际日期保留。"));
    auto* scroll = style::scrollArea("schedule.scroll", body);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(16);
    column->addLayout(style::endsRow(title_, close));
    column->addWidget(picker_);
    column->addWidget(replacement_);
    column->addWidget(note_);
    column->addWidget(scroll, 1);

    (new VisibleRefresh(*this, "schedule.refresh", [this] { refresh(); }))
        ->followTurns(followPaperParts(*new TurnChanges(this), parts_), &TurnChanges::changed)
        .follow(*minute_, &QTimer::timeout)
        .drawNow();
    // The timer repeats, so the plan moves on to the next day even when no controller reports a
    // change.
    minute_->start(minute);
}

// The locale is fixed to zh_CN to match the sheet's other texts, whatever language the desktop
// uses.
QString StudyScheduleView::dateText(Date date) const
{
    return QString::fromStdString(parts_.views.student().calendar().format(date, "M月d日 EEEE", "zh_CN"));
}

void StudyScheduleView::refresh()
{
    const auto student = parts_.views.student();
    const bool replaces = student.weekendReplacesDaily();
    title_->setText(QString::fromStdString(student.name) + QStringLiteral(" · 每日六科与周末计划"));
    {
        // Setting the switch from the stored value must not look like a user's choice. The handler
        // listens to clicked, which setChecked() does not emit, and the blocker also silences
        // toggled.
        const QSignalBlocker quiet(replacement_);
        replacement_->setChecked(replaces);
    }
    // The setting cannot be changed while a session runs or is starting; taskRow() holds its
    // buttons back on the same condition.
    replacement_->setEnabled(!parts_.session.busy() && !parts_.session.starting());
    // The counts are fixed text, not taken from the tasks: with replacement a weekend day has 3
    // full + 3 daily = 6 papers, without it 6 + 3 = 9.
    note_->setText(
        replaces ? QStringLiteral("平日六科小卷；周末每天三套完整组件 + 其余三科小卷，共六项。")
                 : QStringLiteral("每天六科小卷；周末每天另加三套完整组件，共九项。下方预算只含答题，订正与休息另留时间。"));

    clearLayout(*plan_);
    // The clock is read once, so the date in the heading and the tasks below it belong to the same
    // moment, even around midnight.
    const auto now = parts_.views.now();
    const auto& goals = parts_.records.store().studyGoals;
    if (!weekend_) {
        plan_->addWidget(group(QStringLiteral("今天 · ") + dateText(now), StudySchedule::tasks(now, student, goals)));
    } else {
        const auto calendar = student.calendar();
        std::vector<ScheduledPaperTask> saturday, sunday;
        for (const auto& task : StudySchedule::weekend(now, student, goals)) {
            // Weekdays count from Sunday = 1 to Saturday = 7. The student's calendar decides the
            // day, and a task on another weekday would appear in neither group.
            const int weekday = calendar.weekday(task.day);
            if (weekday == 7) saturday.push_back(task);
            if (weekday == 1) sunday.push_back(task);
        }
        plan_->addWidget(group(QStringLiteral("周六 · 数学、英语、综合科学"), saturday));
        plan_->addWidget(group(QStringLiteral("周日 · 经济学、商务、会计"), sunday));
    }
    showPreparation();
}

// Progress is worked out for all tasks before any row is made, because the summary above the rows
// needs the totals. progress[i] belongs to tasks[i]. The minutes include papers already submitted:
// six tasks of 30 minutes with two submitted give 2 / 6 and 180. An empty list gives a heading
// with 0 / 0 and no rows.
QWidget* StudyScheduleView::group(const QString& title, const std::vector<ScheduledPaperTask>& tasks) const
{
    const auto calendar = parts_.views.student().calendar();
    std::vector<ScheduledPaperProgress> progress;
    std::int64_t submitted = 0, minutes = 0;
    for (const auto& task : tasks) {
        progress.push_back(task.progress(parts_.records.store(), calendar));
        if (isSubmitted(progress.back())) ++submitted;
        minutes += task.blueprint.minutes;
    }

    auto* block = new QWidget;
    block->setObjectName("schedule.group");
    auto* column = style::column(block, 12);
    auto* heading = style::label("schedule.groupTitle", style::headline());
    heading->setText(title);
    column->addWidget(heading);
    style::addText(*column, "schedule.summary", style::caption(), palette::accent(),
                   QStringLiteral("已交卷 %1 / %2 · 答题预算 %3 分钟").arg(submitted).arg(tasks.size()).arg(minutes));
    for (std::size_t i = 0; i < tasks.size(); ++i) column->addWidget(taskRow(tasks[i], progress[i]));
    return block;
}

QWidget* StudyScheduleView::taskRow(const ScheduledPaperTask& task, ScheduledPaperProgress progress) const
{
    const auto& blueprint = task.blueprint;
    const bool full = task.kind == ScheduledPaperKind::full;
    const bool held = parts_.session.busy() || parts_.session.starting();

    auto* row = new Card(palette::panel(), 12);
    row->setObjectName("schedule.task");
    // Every row has the same object name; the task's id in this property tells them apart.
    row->setProperty("taskID", QString::fromStdString(task.id()));
    auto* name = style::label("schedule.taskTitle", style::font(11));
    name->setText(QString::fromStdString(task.title()) + QStringLiteral(" · ")
                  + (full ? QString::fromStdString(blueprint.title) : QStringLiteral("每日小卷")));
    auto* facts = style::label("schedule.taskFacts", style::caption(), palette::muted());
    // The progress label is passed with its length, so it does not have to end in a null
    // character.
    facts->setText(QStringLiteral("%1 · %2 分钟 · %3 分 · %4")
                       .arg(dateText(task.day))
                       .arg(blueprint.minutes)
                       .arg(wholeNumber(blueprint.marks))
                       .arg(QString::fromUtf8(label(progress).data(), static_cast<int>(label(progress).size()))));
    auto* texts = new QWidget;
    auto* textColumn = style::column(texts, 5);
    textColumn->addWidget(name);
    textColumn->addWidget(facts);

    auto* prepare = style::button("schedule.prepare", style::ButtonStyle::bordered);
    prepare->setText(prepareText(task.kind));
    // Generating needs the AI setting switched on as well as no session; starting a prepared paper
    // further down needs only the latter.
    prepare->setEnabled(!held && parts_.ai.configuration().enabled);
    // The task is captured by value: the reference points into a list that is gone once refresh()
    // returns, while the button stays until the next redraw.
    connect(prepare, &QPushButton::clicked, this, [this, task] { parts_.papers.prepareScheduled(task); });

    auto* column = style::column(row, 8);
    column->setContentsMargins(14, 14, 14, 14);
    column->addWidget(style::row({texts, nullptr, prepare}));

    const auto& prepared = parts_.papers.preparedPaper();
    // The match is by blueprint, not by task id, so the start row appears under whichever task has
    // a blueprint equal to the prepared paper's.
    if (prepared && prepared->blueprint == blueprint) {
        auto* ready = style::label("schedule.prepared", style::caption(), palette::accent());
        ready->setText(QStringLiteral("已备卷 · %1 分钟").arg(prepared->blueprint.minutes));
        auto* start = style::button("schedule.start", style::ButtonStyle::prominent);
        start->setText(QStringLiteral("开始这份卷"));
        start->setEnabled(!held);
        // No paper is captured here; startPreparedMock() receives only parts_, after the sheet has
        // been dismissed.
        connect(start, &QPushButton::clicked, this, [this] {
            parts_.navigation.dismiss(NavigationController::Sheet::studySchedule);
            startPreparedMock(parts_);
        });
        column->addWidget(style::row({ready, nullptr, start}));
    }
    return row;
}

// The progress card stays as long as the controller holds a preparation state, so one that is no
// longer in flight can still be read. The cancel row shows only while it is in flight.
void StudyScheduleView::showPreparation()
{
    const auto& preparation = parts_.papers.paperPreparation();
    progress_->setVisible(preparation.has_value());
    if (preparation) progress_->setState(*preparation);
    cancelRow_->setVisible(preparation && preparation->isInFlight());
}

} // namespace learnapp
