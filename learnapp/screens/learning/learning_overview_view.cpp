/*
 * Builds the parts of the overview once and afterwards only updates them in place. Each part has a
 * VisibleRefresh that names the signals it depends on and calls one show method, which reads the
 * current state from the controllers and hands it to the widget. User actions go the other way,
 * from the buttons and cards to the model or a controller. The parts share no drawn state, so each
 * can be refreshed without the others.
 */
#include "learnapp/screens/learning/learning_overview_view.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/reading_records.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/learning/course_cards.hpp"
#include "learnapp/screens/learning/today_card.hpp"
#include "learnapp/screens/students/student_picker.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {

using namespace learnkit;

// No figures are set here: the initialisers create the widgets with their callbacks, and the body
// lays them out and registers the refreshes that call the show methods.
LearningOverviewView::LearningOverviewView(AppModel& model, StudentsController& students, ReportsController& reports,
                                           QWidget* parent)
    : QWidget(parent), model_(model), students_(students), reports_(reports), picker_(new StudentPicker("overview.student")),
      profile_(style::button("overview.profile", style::ButtonStyle::bordered)),
      retry_(style::button("overview.retry", style::ButtonStyle::bordered)),
      reportsButton_(style::button("overview.reports", style::ButtonStyle::bordered)),
      today_(new TodayCard([this](const Uuid& id) { reports_.openReports(id); })),
      courses_(new CourseCards([this](const CourseInsight& insight) { return students_.courseScoreText(insight); },
                               [this](const std::string& code) { model_.showCourseDetail(code); }))
{
    setObjectName("dashboard.learningOverview");
    auto* column = style::column(this, 18);

    picker_->setMaximumWidth(260);
    picker_->onChosen([this](const Uuid& id) {
        students_.switchStudent(id);
        showStudent(); // a refused switch shows the current student again
    });
    auto* pickerLabel = style::label("overview.studentLabel", style::font(13));
    pickerLabel->setText(QStringLiteral("学生"));
    profile_->setText(QStringLiteral("个人资料"));
    connect(profile_, &QPushButton::clicked, this, [this] {
        // The button's enabled state dates from the last showStudent, so the permission is asked
        // again at the click.
        if (!students_.canManagePersonalProfile()) return;
        model_.openStudentProfile();
    });
    // Opens the reports without naming one; the today card passes the id of the report it shows.
    connect(reportsButton_, &QPushButton::clicked, this, [this] { reports_.openReports(std::nullopt); });
    column->addWidget(style::row({pickerLabel, picker_, profile_, nullptr, reportsButton_}, 10));

    column->addWidget(scheduleCard());
    retry_->setText(QStringLiteral("重试自动批改 · 已保存答案"));
    connect(retry_, &QPushButton::clicked, this, [this] { model_.retryAIPending(); });
    column->addWidget(retry_, 0, Qt::AlignLeft);

    column->addWidget(today_);
    column->addWidget(style::heading("overview.coursesHeading", QStringLiteral("每科累计掌握情况")));
    column->addWidget(courses_);
    column->addWidget(style::note(
        "overview.footnote",
        QStringLiteral(
            "分数为目标范围内已测考点的学习画像；未知内容不计零分。A–E 为软件学习等级。模拟考试成绩在科目详情中单列。")));

    // The figures over the student's history are costly: they follow only the records and the
    // grade settings, not every change of the controller.
    (new VisibleRefresh(*this, "overview.studentRefresh", [this] {
        // The picker and the profile button read no history figures, so they can afford to follow
        // every change of the controller.
        showStudent();
    }))->follow(students_, &StudentsController::changed);
    (new VisibleRefresh(*this, "overview.reportsRefresh", [this] {
        // Follows the records because the entry depends on whether they are still being read.
        showReportsEntry();
    }))->follow(model_.records(), &RecordsController::changed);
    (new VisibleRefresh(*this, "overview.retryRefresh", [this] { showRetry(); }))
        ->follow(model_.records(), &RecordsController::changed)
        .follow(model_.ai(), &AIController::changed);
    // Two parts, so that after a showing each of them can take a turn of its own.
    figuresPart("overview.figuresRefresh", &LearningOverviewView::showToday);
    // The course figures are computed ahead after a read; under a sheet they are not waited for.
    figuresPart("overview.coursesRefresh", &LearningOverviewView::showCourses)
        .waitWhileCovered([this] { return students_.courseInsightsAtHand(); }, students_,
                          &StudentsController::courseInsightsComputed);
}

// Gives both figure parts the same triggers: the records, the settings and the change of day,
// since the figures for today can go out of date with no record touched. The part is passed as a
// member function pointer, and the refresh is returned so that the caller can chain further
// conditions, as the courses part does with waitWhileCovered.
VisibleRefresh& LearningOverviewView::figuresPart(const char* name, void (LearningOverviewView::*draw)())
{
    return (new VisibleRefresh(*this, name, [this, draw] { (this->*draw)(); }))
        ->follow(model_.records(), &RecordsController::changed)
        .follow(model_.settings(), &SettingsController::changed)
        .follow(students_, &StudentsController::dayChanged)
        .drawAfterShowing();
}

// Lays a styled card inside an empty button, so that the whole area with its two texts and arrow
// acts as one click target.
QWidget* LearningOverviewView::scheduleCard()
{
    auto* card = style::plainButton("overview.schedule", Qt::white, style::font(11));
    card->setText({});
    auto* content = new Card(palette::faded(palette::accent(), 0.07), 12);
    auto* title = style::label("overview.scheduleTitle", style::font(11));
    title->setText(QStringLiteral("每日六科小卷 · 周六三套 / 周日三套完整模拟"));
    auto* note = style::label("overview.scheduleNote", style::caption(), palette::muted(), true);
    note->setText(QStringLiteral("数学 → 英语 → 综合科学 → 经济学 → 商务 → 会计。查看今日进度与本周具体组件。"));
    auto* texts = new QWidget;
    auto* textColumn = style::column(texts, 5);
    textColumn->addWidget(title);
    textColumn->addWidget(note);
    auto* arrow = style::label("overview.scheduleArrow", style::font(13), Qt::white);
    arrow->setText(QStringLiteral("→"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 16, 16, 16);
    row->addWidget(texts, 1);
    row->addWidget(arrow);
    auto* holder = new QVBoxLayout(card);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(content);
    // Clicks must reach the button beneath, not stop at the card or its labels. findChildren sees
    // only widgets that already have their parent, so this has to follow the layouts above; a
    // widget added to the card later would need the attribute too.
    for (auto* child : content->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text and icon, not from a layout inside it.
    // With an empty text it would be too low for the card, so the height comes from the content.
    card->setMinimumHeight(content->sizeHint().height());
    connect(card, &QPushButton::clicked, this, [this] { model_.present(AppModel::Sheet::studySchedule); });
    return card;
}

// The selection comes from the controller, not from the picker. That is why calling this after a
// switch puts the picker back when the controller kept the old student.
void LearningOverviewView::showStudent()
{
    picker_->list(students_.store().students, students_.student().id);
    profile_->setEnabled(students_.canManagePersonalProfile());
}

void LearningOverviewView::showReportsEntry()
{
    // The reports wait for the records: opened before, they would tell of a storage problem there is not.
    const bool reading = model_.recordsLoading();
    reportsButton_->setText(reading ? readingRecordsText() : QStringLiteral("学习日历与报告"));
    reportsButton_->setEnabled(!reading);
}

// Visibility and enabling are separate: the button appears as soon as one marking has failed, but
// can be pressed only while nothing is being graded and AI is enabled. With two failures and one
// grading under way it is shown but disabled.
void LearningOverviewView::showRetry()
{
    retry_->setVisible(model_.answerTally().markingFailed > 0); // automatic marking failed
    retry_->setEnabled(model_.gradingCount() < 1 && model_.aiConfiguration().enabled);
}

// Progress and latest report are fetched together, so the card gets both from the same moment.
void LearningOverviewView::showToday() { today_->display(students_.todayCourseProgress(), students_.latestReport()); }

void LearningOverviewView::showCourses() { courses_->display(students_.courseInsights()); }

} // namespace learnapp
