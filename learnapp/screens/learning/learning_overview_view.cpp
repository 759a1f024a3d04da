#include "learnapp/screens/learning/learning_overview_view.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/learning/study_date_text.hpp"
#include "learnapp/screens/students/student_picker.hpp"
#include "learnkit/insights/student_records.hpp"
#include "learnkit/support/numbers.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {

using namespace learnkit;

namespace {

QProgressBar* bar(const char* objectName, int value, int total)
{
    auto* progress = new QProgressBar;
    progress->setObjectName(QString::fromUtf8(objectName));
    progress->setRange(0, std::max(total, 1));
    progress->setValue(std::min(value, total));
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    return progress;
}

QWidget* progressCell(const DailyCourseProgress& row)
{
    auto* cell = new QWidget;
    cell->setObjectName("overview.progress");
    auto* column = style::column(cell, 5);
    const bool done = row.isComplete();
    auto* title = style::label("overview.progressTitle", style::font(11));
    title->setText(QString::fromStdString(row.title()));
    auto* count = style::label("overview.progressCount", style::font(11), done ? palette::accent() : palette::muted());
    count->setText(QStringLiteral("%1 / %2 道").arg(row.independentCount).arg(row.target));
    column->addWidget(style::row({title, nullptr, count}));
    column->addWidget(bar("overview.progressBar", static_cast<int>(row.independentCount), static_cast<int>(row.target)));
    auto* left = style::label("overview.progressLeft", style::caption(), palette::muted());
    left->setText(done ? QStringLiteral("本科目标已完成")
                       : QStringLiteral("还差 %1 道新题").arg(row.target - row.independentCount));
    column->addWidget(left);
    return cell;
}

} // namespace

LearningOverviewView::LearningOverviewView(AppModel& model, StudentsController& students, ReportsController& reports,
                                           QWidget* parent)
    : QWidget(parent), model_(model), students_(students), reports_(reports), picker_(new StudentPicker("overview.student")),
      profile_(style::button("overview.profile", style::ButtonStyle::bordered)),
      retry_(style::button("overview.retry", style::ButtonStyle::bordered)), changing_(nullptr)
{
    setObjectName("dashboard.learningOverview");
    auto* column = style::column(this, 18);

    picker_->setMaximumWidth(260);
    picker_->onChosen([this](const Uuid& id) {
        students_.switchStudent(id);
        refresh(); // a refused switch shows the current student again
    });
    auto* pickerLabel = style::label("overview.studentLabel", style::font(13));
    pickerLabel->setText(QStringLiteral("学生"));
    profile_->setText(QStringLiteral("个人资料"));
    connect(profile_, &QPushButton::clicked, this, [this] {
        if (!students_.canManagePersonalProfile()) return;
        model_.openStudentProfile();
    });
    auto* reportsButton = style::button("overview.reports", style::ButtonStyle::bordered);
    reportsButton->setText(QStringLiteral("学习日历与报告"));
    connect(reportsButton, &QPushButton::clicked, this, [this] { reports_.openReports(std::nullopt); });
    column->addWidget(style::row({pickerLabel, picker_, profile_, nullptr, reportsButton}, 10));

    column->addWidget(scheduleCard());
    retry_->setText(QStringLiteral("重试自动批改 · 已保存答案"));
    connect(retry_, &QPushButton::clicked, this, [this] { model_.retryAIPending(); });
    column->addWidget(retry_, 0, Qt::AlignLeft);

    auto* changing = new QWidget;
    changing_ = style::column(changing, 18);
    column->addWidget(changing);
    column->addWidget(style::note(
        "overview.footnote",
        QStringLiteral(
            "分数为目标范围内已测考点的学习画像；未知内容不计零分。A–E 为软件学习等级。模拟考试成绩在科目详情中单列。")));

    connect(&students_, &StudentsController::changed, this, &LearningOverviewView::refresh);
    connect(&reports_, &ReportsController::changed, this, &LearningOverviewView::refresh);
    refresh();
}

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
    for (auto* child : content->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setMinimumHeight(content->sizeHint().height());
    connect(card, &QPushButton::clicked, this, [this] { model_.present(AppModel::Sheet::studySchedule); });
    return card;
}

QWidget* LearningOverviewView::todayCard()
{
    const auto progress = students_.todayCourseProgress();
    const auto completed
        = std::count_if(progress.begin(), progress.end(), [](const DailyCourseProgress& p) { return p.isComplete(); });
    auto* card = new Card(palette::panel(), 14);
    card->setObjectName("overview.today");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(9);
    auto* heading = style::heading("overview.todayHeading", QStringLiteral("今日小目标"));
    auto* count = style::label("overview.completed", style::font(13), palette::accent());
    count->setText(QStringLiteral("%1 / 6 科达标").arg(completed));
    column->addWidget(style::row({heading, nullptr, count}));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    for (std::size_t i = 0; i < progress.size(); ++i)
        grid->addWidget(progressCell(progress[i]), static_cast<int>(i / 2), static_cast<int>(i % 2));
    column->addLayout(grid);
    style::addText(*column, "overview.countingNote", style::caption(), palette::muted(),
                   QStringLiteral("练习、小卷和完整模拟的新题首次有效独立作答按科目计入；答错或待批改也计入，重复订正、空白和作废"
                                  "题不计入。每科分别达标，题数不等于分数。"));
    style::addText(*column, "overview.advice", style::caption(), palette::muted(),
                   completed == 6 ? QStringLiteral("今天六科的小目标全部完成。可以复习薄弱题，也可以休息一下。")
                                  : QStringLiteral("先完成尚未达标科目的一道新题，逐步积累掌握证据。"));
    if (const auto report = students_.latestReport()) {
        auto* latest = style::plainButton("overview.latestReport", palette::accent(), style::caption());
        latest->setText(
            QStringLiteral("最近报告：%1 · %2 · 版本 %3")
                .arg(QString::fromUtf8(rawValue(report->period).data(), static_cast<int>(rawValue(report->period).size())))
                .arg(studyDateText(report->start, report->timeZoneID))
                .arg(report->version));
        connect(latest, &QPushButton::clicked, this, [this, id = report->id] { reports_.openReports(id); });
        column->addWidget(latest, 0, Qt::AlignLeft);
    }
    return card;
}

QWidget* LearningOverviewView::courseGrid()
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(12);
    const auto insights = students_.courseInsights();
    for (std::size_t i = 0; i < insights.size(); ++i) {
        const auto& insight = insights[i];
        auto* button = style::plainButton("overview.course", Qt::white, style::font(11));
        button->setText({});
        button->setProperty("courseCode", QString::fromStdString(insight.goal.courseCode));
        auto* card = new Card(palette::panel(), 14);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(18, 18, 18, 18);
        column->setSpacing(9);
        auto* title = style::heading("overview.courseTitle", QString::fromStdString(insight.title));
        auto* chevron = style::label("overview.courseChevron", style::font(13), palette::muted());
        chevron->setText(QStringLiteral("›"));
        column->addWidget(style::row({title, nullptr, chevron}));
        auto* score = style::label("overview.courseScore", style::font(24, QFont::DemiBold), palette::accent());
        score->setText(QString::fromStdString(students_.courseScoreText(insight)));
        column->addWidget(score);
        style::addText(*column, "overview.courseEvidence", style::caption(), palette::muted(),
                       insight.sufficient() ? QStringLiteral("范围已达到初步评级要求")
                                            : QStringLiteral("画像建立中 · 已测范围得分"));
        column->addWidget(bar("overview.courseCoverage", static_cast<int>(insight.coverage() * 1000), 1000));
        style::addText(*column, "overview.courseCoverageText", style::caption(), palette::muted(),
                       QStringLiteral("已测 %1 / %2 个考点 · %3% 覆盖")
                           .arg(insight.points.size())
                           .arg(targetCount(insight.goal))
                           .arg(QString::fromStdString(numbers::fixed(insight.coverage() * 100, 0))));
        style::addText(*column, "overview.courseAnswers", style::caption(), palette::muted(),
                       QStringLiteral("%1 道已评分独立作答 · %2 道待批改").arg(insight.independentAnswers).arg(insight.pending));
        if (insight.provisional)
            style::addText(*column, "overview.courseProvisional", style::caption(), palette::orange(),
                           QStringLiteral("含 AI 暂定评分，管理员可复核"));
        for (auto* child : card->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* holder = new QVBoxLayout(button);
        holder->setContentsMargins(0, 0, 0, 0);
        holder->addWidget(card);
        button->setMinimumHeight(card->sizeHint().height());
        connect(button, &QPushButton::clicked, this, [this, code = insight.goal.courseCode] { model_.showCourseDetail(code); });
        layout->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    return grid;
}

void LearningOverviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_) refresh();
}

void LearningOverviewView::refresh()
{
    // Mastery over a long history is costly; nobody sees it while practice covers the dashboard.
    stale_ = !isVisible();
    if (stale_) return;
    picker_->list(students_.store().students, students_.student().id);
    profile_->setEnabled(students_.canManagePersonalProfile());
    retry_->setVisible(model_.answerTally().markingFailed > 0); // automatic marking failed
    retry_->setEnabled(model_.gradingCount() < 1 && model_.aiConfiguration().enabled);

    clearLayout(*changing_);
    changing_->addWidget(todayCard());
    changing_->addWidget(style::heading("overview.coursesHeading", QStringLiteral("每科累计掌握情况")));
    changing_->addWidget(courseGrid());
}

} // namespace learnapp
