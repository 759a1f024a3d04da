/*
 * Lets the student choose a course and tier, shows the saved exam goal beside them, and passes
 * each choice to the selection controller. The constructor builds the controls, with tierPicker()
 * and goalRow() creating the members that refresh() later uses without a null check. refresh()
 * sets texts, check states and visibility from the controllers, and the course and tier handlers
 * call it after their write so that the dependent rows follow. What depends on the selection is
 * not filled in until the first refresh().
 */
#include "learnapp/screens/dashboard/course_block.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/link_opener.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {
namespace {

using learnkit::CourseTier;

// "考试科目 [picker]": a caption before its control.
QWidget* labelled(const QString& caption, QWidget* control)
{
    auto* name = style::label("dashboard.pickerLabel", style::font(13));
    name->setText(caption);
    return style::row({name, control, nullptr}, 10);
}

QString tierWord(const std::optional<CourseTier>& tier)
{
    if (!tier) return QStringLiteral("无分层");
    const auto raw = learnkit::rawValue(*tier);
    // The size is passed along with the data, so the text need not end in a null character.
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

QPushButton* segment(const char* objectName, CourseTier tier)
{
    auto* button = new QPushButton(tierWord(tier));
    button->setObjectName(QString::fromUtf8(objectName));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(style::font(12));
    // The resting fill is translucent and is written as HexArgb, since plain name() would drop its
    // alpha; the checked colours use the plain form.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: none; border-radius: 6px;"
                       " padding: 4px 16px; }"
                       " QPushButton:checked { background-color: %2; color: %3; }")
            .arg(palette::faded(Qt::white, 0.1).name(QColor::HexArgb), palette::accent().name(), palette::canvas().name()));
    return button;
}

} // namespace

CourseBlock::CourseBlock(const DashboardParts& parts, QWidget* parent)
    : QWidget(parent), selection_(parts.selection), views_(parts.views), ai_(parts.ai), navigation_(parts.navigation),
      course_(new QComboBox), tierWarning_(style::label("dashboard.tierWarning", style::caption(), palette::orange(), true)),
      aiNote_(style::label("dashboard.aiNote", style::caption(), palette::muted(), true)),
      syllabus_(style::plainButton("dashboard.syllabus", palette::accent(), style::caption())),
      readingNote_(style::label("dashboard.readingNote", style::caption(), palette::muted(), true))
{
    setObjectName("dashboard.courseBlock");
    auto* heading = style::label("dashboard.courseHeading", style::headline());
    heading->setText(QStringLiteral("Cambridge IGCSE · 2027 考试范围"));

    course_->setObjectName("dashboard.course");
    // Each item carries its course id as data. The handler and refresh() go by that id, so the
    // visible text can change without affecting them.
    for (const auto& course : learnkit::CambridgeCurriculum::courses())
        course_->addItem(QString::fromStdString(course.title + " · " + course.id), QString::fromStdString(course.id));
    // activated is emitted for the user's choice and not for setCurrentIndex(), so refresh() can
    // move the picker without writing the selection back.
    connect(course_, &QComboBox::activated, this, [this](int index) {
        selection_.selectCourse(course_->itemData(index).toString().toStdString());
        refresh();
    });

    tierWarning_->setText(QStringLiteral("当前练习层级与目标不同；记录会保留，但不计入该目标的累计掌握分。"));
    connect(syllabus_, &QPushButton::clicked, this, &CourseBlock::openSyllabus);
    readingNote_->setText(QStringLiteral("当前为笔试阅读与写作练习；课程作业、口语听力未接入。"));

    auto* column = style::column(this, 18);
    column->addWidget(heading);
    column->addWidget(labelled(QStringLiteral("考试科目"), course_));
    column->addWidget(tierPicker());
    column->addWidget(goalRow());
    column->addWidget(tierWarning_);
    column->addWidget(aiNote_);
    column->addWidget(syllabus_, 0, Qt::AlignLeft);
    column->addWidget(readingNote_);
}

QWidget* CourseBlock::tierPicker()
{
    core_ = segment("dashboard.tierCore", CourseTier::core);
    extended_ = segment("dashboard.tierExtended", CourseTier::extended);
    auto choose = [this](QPushButton* button, CourseTier tier) {
        // A click flips a checkable button before clicked is emitted, so pressing the tier already
        // chosen would uncheck it. refresh() then sets both segments from the controller's tier,
        // which also keeps them from being checked together.
        connect(button, &QPushButton::clicked, this, [this, tier] {
            selection_.selectTier(tier);
            refresh();
        });
    };
    choose(core_, CourseTier::core);
    choose(extended_, CourseTier::extended);
    tierRow_ = labelled(QStringLiteral("考试层级"), style::row({core_, extended_}, 2));
    tierRow_->setObjectName("dashboard.tierPicker");
    return tierRow_;
}

QWidget* CourseBlock::goalRow()
{
    goal_ = style::label("dashboard.goal", style::caption(), palette::muted());
    auto* useGoal = style::button("dashboard.useGoal", style::ButtonStyle::bordered);
    useGoal->setText(QStringLiteral("按考试目标选择练习"));
    useGoal->setFont(style::caption());
    connect(useGoal, &QPushButton::clicked, this, [this] { selection_.useExamGoalForPractice(); });

    goalRow_ = style::row({goal_, nullptr, useGoal});
    goalRow_->setObjectName("dashboard.goalRow");
    return goalRow_;
}

void CourseBlock::refresh()
{
    const auto* course = selection_.course();
    // A code that is not in the list makes findData() return -1, which leaves the picker with
    // nothing selected.
    course_->setCurrentIndex(course_->findData(QString::fromStdString(selection_.courseCode())));

    // No course counts as untiered, which hides the tier row and the tier warning alike.
    const bool tiered = course && course->tiered;
    // The whole row is hidden rather than the two buttons, so the caption goes with them.
    tierRow_->setVisible(tiered);
    core_->setChecked(selection_.courseTier() == CourseTier::core);
    extended_->setChecked(selection_.courseTier() == CourseTier::extended);

    const auto goal = views_.currentGoal();
    goalRow_->setVisible(goal.has_value());
    // A goal saved for extended while core is being practised shows the warning; on an untiered
    // course it stays hidden whatever tier the goal has.
    tierWarning_->setVisible(goal && tiered && goal->tier != selection_.courseTier());
    // Without a goal the label keeps its former text, which is not seen because its row is hidden.
    if (goal)
        goal_->setText(QStringLiteral("已保存考试目标：%1 · %2 个章节").arg(tierWord(goal->tier)).arg(goal->chapterIDs.size()));

    aiNote_->setText(
        ai_.configuration().enabled
            ? QStringLiteral("按细分考点与官方大纲生成原创题，采用模型审核和分项评分。模型审核结果仍可由管理员复核。")
            : QStringLiteral("启用管理员设置中的模型服务，可按细分考点出题并自动批改；当前使用本地首批模板。"));
    syllabus_->setVisible(course != nullptr);
    if (course) syllabus_->setText(QStringLiteral("查看官方适用大纲 · ") + QString::fromStdString(course->syllabus));
    // The code is compared as text, so the leading zero counts.
    readingNote_->setVisible(selection_.courseCode() == "0500");
}

void CourseBlock::openSyllabus()
{
    // The course is looked up at the click rather than remembered, so the link follows the current
    // selection; with no course the click does nothing.
    if (const auto* course = selection_.course()) openLink(navigation_, QString::fromStdString(course->source));
}

} // namespace learnapp
