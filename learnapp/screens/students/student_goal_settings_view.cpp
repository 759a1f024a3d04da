/*
 * Fills one form from the current student and sends it back through two independent saves, one for
 * the profile and one for the exam goal of the chosen course. loadStudent() copies the profile
 * into the widgets and then calls loadGoal(), which sets tier_ and chapters_ for code_ and
 * rebuilds the chapter boxes. Until a save, edits live in the widgets, tier_ and chapters_. The
 * controller's changed signal refreshes just the student picker, so a change elsewhere does not
 * wipe what is being typed.
 */
#include "learnapp/screens/students/student_goal_settings_view.hpp"

#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/segmented_picker.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/students/daily_course_targets_editor.hpp"
#include "learnapp/screens/students/student_picker.hpp"
#include "learnkit/insights/student_records.hpp"
#include "learnkit/records/learning_store.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace learnapp {

using namespace learnkit;

// Members are initialised in declaration order, so chapterBoxes_ has to stay declared before
// chapterColumn_, which is laid out inside it. Widgets created here without a parent get one when
// they are placed in the form's layout.
StudentGoalSettingsView::StudentGoalSettingsView(StudentsController& students, QWidget* parent)
    : QWidget(parent), students_(students), picker_(new StudentPicker("studentGoal.student")), name_(new QLineEdit),
      newButton_(style::button("studentGoal.newStudent", style::ButtonStyle::bordered)), zone_(new QLineEdit),
      targets_(new DailyCourseTargetsEditor("studentGoal")),
      days_(style::stepper("studentGoal.days", 1, 7, QStringLiteral("个学习日"))),
      saveStudent_(style::button("studentGoal.saveStudent", style::ButtonStyle::bordered)), course_(new QComboBox),
      tierPicker_(new SegmentedPicker(
          "studentGoal.tier", QStringLiteral("目标层级"),
          {{"studentGoal.tierCore", QStringLiteral("Core")}, {"studentGoal.tierExtended", QStringLiteral("Extended")}})),
      chapterBoxes_(new QWidget), chapterColumn_(style::column(chapterBoxes_, 6)),
      status_(style::label("studentGoal.status", style::caption(), palette::accent(), true))
{
    setObjectName("settings.studentGoal");
    auto* column = style::column(this, 12);
    column->addWidget(style::heading("studentGoal.heading", QStringLiteral("学生档案与考试目标")));

    auto* pickerLabel = style::label("studentGoal.studentLabel", style::font(13));
    pickerLabel->setText(QStringLiteral("当前学生"));
    column->addWidget(style::row({pickerLabel, picker_, nullptr}, 10));
    // The form is reloaded from the controller, not from the picked id, so it shows whichever
    // student is current after the call.
    picker_->onChosen([this](const Uuid& id) {
        students_.switchStudent(id);
        loadStudent();
    });

    name_->setObjectName("studentGoal.name");
    name_->setPlaceholderText(QStringLiteral("学生姓名"));
    connect(newButton_, &QPushButton::clicked, this, &StudentGoalSettingsView::toggleNewStudent);
    column->addWidget(style::row({name_, newButton_}, 10));
    zone_->setObjectName("studentGoal.zone");
    zone_->setPlaceholderText(QStringLiteral("报告时区，例如 Asia/Singapore"));
    column->addWidget(zone_);
    column->addWidget(targets_);
    column->addWidget(style::captioned("studentGoal.daysLabel", QStringLiteral("每周目标"), days_));
    connect(saveStudent_, &QPushButton::clicked, this, &StudentGoalSettingsView::saveStudent);
    column->addWidget(saveStudent_, 0, Qt::AlignLeft);
    column->addWidget(style::divider());

    course_->setObjectName("studentGoal.course");
    for (const auto& c : CambridgeCurriculum::courses())
        course_->addItem(QString::fromStdString(c.title), QString::fromStdString(c.id));
    auto* courseLabel = style::label("studentGoal.courseLabel", style::font(13));
    courseLabel->setText(QStringLiteral("考试科目 · 2027"));
    column->addWidget(style::row({courseLabel, course_, nullptr}, 10));
    // activated fires for a user's pick and not for setCurrentIndex(), so loadGoal() can set the
    // combo box without calling itself again through this handler.
    connect(course_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        code_ = course_->itemData(index).toString().toStdString();
        loadGoal();
    });
    column->addWidget(tierPicker_);
    // The picker's segments are reached as its child buttons. Index 1 is Extended, the second
    // segment given in the constructor; anything else counts as Core.
    for (auto* segment : tierPicker_->findChildren<QAbstractButton*>())
        connect(segment, &QAbstractButton::clicked, this,
                [this] { tier_ = tierPicker_->current() == 1 ? CourseTier::extended : CourseTier::core; });

    auto* chaptersLabel = style::label("studentGoal.chaptersLabel", style::font(13));
    chaptersLabel->setText(QStringLiteral("考试目标章节"));
    auto* selectAll = style::button("studentGoal.selectAll", style::ButtonStyle::bordered);
    selectAll->setText(QStringLiteral("全选"));
    connect(selectAll, &QPushButton::clicked, this, [this] {
        // Clearing first leaves exactly the shown course's chapters in the set. The boxes are then
        // rebuilt from it, and nothing is stored until saveGoal().
        chapters_.clear();
        for (const auto& chapter : course().chapters()) chapters_.insert(chapter.id);
        fillChapters();
    });
    column->addWidget(style::row({chaptersLabel, nullptr, selectAll}));
    column->addWidget(chapterBoxes_);

    auto* saveGoal = style::button("studentGoal.saveGoal", style::ButtonStyle::bordered);
    saveGoal->setText(QStringLiteral("保存这科考试目标"));
    connect(saveGoal, &QPushButton::clicked, this, &StudentGoalSettingsView::saveGoal);
    column->addWidget(saveGoal, 0, Qt::AlignLeft);
    column->addWidget(style::note(
        "studentGoal.note",
        QStringLiteral("考试目标决定累计评分和覆盖范围；首页每次选择的练习章节可以不同。修改目标后保留旧报告和原始答题记录。")));
    column->addWidget(status_);

    // Connected to fillStudents() and not loadStudent(): a full reload on each change would
    // overwrite unsaved fields and leave new-student mode.
    connect(&students_, &StudentsController::changed, this, &StudentGoalSettingsView::fillStudents);
    loadStudent();
}

// Needs code_ to be the id of a catalogue course, because the lookup is dereferenced directly. The
// initial code and the combo box entries, which are filled from the same catalogue, have to keep
// to this.
const CambridgeCourse& StudentGoalSettingsView::course() const { return *CambridgeCurriculum::courseWithID(code_); }

void StudentGoalSettingsView::fillStudents() { picker_->list(students_.store().students, students_.student().id); }

// Shows the current student and ends new-student mode, which makes it the cancel path as well as
// the reload after a save. The goal is loaded too because it belongs to the student. The status
// line is left alone, so callers that want a message set it afterwards.
void StudentGoalSettingsView::loadStudent()
{
    const auto student = students_.student();
    name_->setText(QString::fromStdString(student.name));
    zone_->setText(QString::fromStdString(student.timeZoneID));
    // A profile without targets of its own shows the defaults; saving then stores them in the
    // profile.
    targets_->setTargets(student.dailyCourseTargets.value_or(StudentProfile::defaultDailyCourseTargets()));
    days_->setValue(static_cast<int>(student.weeklyDays));
    newStudent_ = false;
    newButton_->setText(QStringLiteral("新增学生"));
    saveStudent_->setText(QStringLiteral("保存学生档案"));
    fillStudents();
    loadGoal();
}

void StudentGoalSettingsView::loadGoal()
{
    course_->setCurrentIndex(course_->findData(QString::fromStdString(code_)));
    if (const auto* goal = students_.store().goal(students_.student().id, code_, StudentRecords::distantFuture)) {
        // A goal may carry no tier. It then reads as Extended for 0580 and as Core for any other
        // course.
        tier_ = goal->tier.value_or(code_ == "0580" ? CourseTier::extended : CourseTier::core);
        chapters_ = goal->chapterIDs;
    }
    tierPicker_->setCurrent(tier_ == CourseTier::extended ? 1 : 0);
    // For an untiered course the picker is hidden but tier_ keeps a value; saveGoal() leaves it
    // out.
    tierPicker_->setVisible(course().tiered);
    fillChapters();
}

// Rebuilds the boxes from chapters_, which is the real selection; the boxes merely mirror it. It
// has to run after code_ or chapters_ is replaced, or the boxes would show the old course or
// selection.
void StudentGoalSettingsView::fillChapters()
{
    clearLayout(*chapterColumn_);
    for (const auto& chapter : course().chapters()) {
        auto* box = style::toggle("studentGoal.chapter", QString::fromStdString(chapter.title), style::ToggleStyle::checkBox);
        // The boxes share one object name, so this property is what tells them apart.
        box->setProperty("chapterID", QString::fromStdString(chapter.id));
        // Set before the handler is connected, so showing the stored state does not write back
        // into chapters_.
        box->setChecked(chapters_.contains(chapter.id));
        // The id is captured by value because the handler runs long after the loop variable has
        // gone.
        connect(box, &QCheckBox::toggled, this, [this, id = chapter.id](bool on) {
            if (on)
                chapters_.insert(id);
            else
                chapters_.erase(id);
        });
        chapterColumn_->addWidget(box);
    }
}

// Enters new-student mode, or leaves it on a second press by reloading the current student, which
// discards the draft. Entering creates nothing yet. The time zone field is not cleared, so the
// draft starts with the zone already shown there.
void StudentGoalSettingsView::toggleNewStudent()
{
    if (newStudent_) {
        loadStudent();
        return;
    }
    newStudent_ = true;
    name_->clear();
    targets_->setTargets(StudentProfile::defaultDailyCourseTargets());
    days_->setValue(7);
    setStatus({});
    newButton_->setText(QStringLiteral("取消新增"));
    saveStudent_->setText(QStringLiteral("创建学生档案"));
}

// For an existing student the profile starts as a copy, so fields this form does not show keep
// their stored values. For a new one it starts empty and gets a fresh id, the default daily target
// and the controller's time before the form's fields are applied.
void StudentGoalSettingsView::saveStudent()
{
    const auto current = students_.student();
    StudentProfile profile = current;
    if (newStudent_) {
        profile = {};
        profile.id = Uuid::random();
        profile.dailyTarget = StudentProfile::defaultDailyTarget;
        profile.createdAt = students_.now();
    }
    profile.name = name_->text().toStdString();
    profile.timeZoneID = zone_->text().toStdString();
    profile.dailyCourseTargets = targets_->targets();
    profile.weeklyDays = days_->value();
    try {
        students_.saveStudent(profile);
        // Runs before the message is set. If the save throws, this is skipped: the typed fields
        // and new-student mode stay, so the user can correct the input and press again.
        loadStudent();
        setStatus(QStringLiteral("学生档案已保存，记录按学生分开。"));
    } catch (const std::exception& e) {
        setStatus(QString::fromUtf8(e.what()));
    }
}

// Saves tier_ and chapters_ for code_ alone; unsaved profile fields are not touched. A refusal
// arrives as an exception, and its text goes to the status line.
void StudentGoalSettingsView::saveGoal()
{
    // An untiered course is saved without a tier even when tier_ still holds Extended from the
    // course shown before.
    const auto tier = course().tiered ? std::optional(tier_) : std::nullopt;
    try {
        students_.saveGoal(code_, tier, chapters_);
        setStatus(QStringLiteral("考试目标已保存，历史目标保留；不会改变临时练习选择。"));
    } catch (const std::exception& e) {
        setStatus(QString::fromUtf8(e.what()));
    }
}

// An empty text hides the label, so it takes no room in the form.
void StudentGoalSettingsView::setStatus(const QString& text)
{
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

} // namespace learnapp
