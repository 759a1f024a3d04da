/*
 * Drives the goal settings form as a user would: type or pick, click a save button, then read the
 * status line and the stored records. The fixture presents the settings sheet first, and each test
 * opens its own form after any records it needs are in place. Goal saves are also judged by the
 * number of stored goals, since a save that adds nothing reports the same text as one that does.
 */
#include "learnapp/screens/students/student_goal_settings_view.hpp"

#include "../screen_fixture.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnkit/insights/student_records.hpp"
#include "support/student_fixtures.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnkit::CourseTier;

class StudentGoalSettingsViewTest : public ScreenTest {
protected:
    StudentGoalSettingsViewTest() { present(AppModel::Sheet::settings); }

    std::unique_ptr<learnapp::StudentGoalSettingsView> open()
    {
        auto form = std::make_unique<learnapp::StudentGoalSettingsView>(model->students());
        form->show();
        settle();
        return form;
    }

    void chooseCourse(const learnapp::StudentGoalSettingsView& form, const char* code)
    {
        auto* picker = find<QComboBox>(form, "studentGoal.course");
        // findData gives -1 for a code that is not offered, so the code must be in the list.
        const int index = picker->findData(QString::fromUtf8(code));
        picker->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand.
        Q_EMIT picker->activated(index);
        settle();
    }

    std::size_t goals() const { return model->records().store().studyGoals.size(); }
    learnkit::Uuid studentID() const { return model->students().student().id; }
};

TEST_F(StudentGoalSettingsViewTest, ANewStudentWithTheDefaultsBecomesTheCurrentOne)
{
    const auto form = open();
    const auto before = studentID();
    click(*form, "studentGoal.newStudent");
    EXPECT_EQ(text(*form, "studentGoal.saveStudent"), "创建学生档案");
    find<QLineEdit>(*form, "studentGoal.name")->setText("小华");
    find<QLineEdit>(*form, "studentGoal.zone")->setText("Asia/Singapore");
    click(*form, "studentGoal.saveStudent");
    EXPECT_EQ(text(*form, "studentGoal.status"), "学生档案已保存，记录按学生分开。");
    const auto added = model->students().student();
    EXPECT_NE(added.id, before);
    EXPECT_EQ(added.dailyTarget, 60);
    EXPECT_EQ(added.weeklyDays, 7);
    EXPECT_EQ(added.createdAt, bed.clock->date);
    EXPECT_EQ(added.dailyCourseTargets, learnkit::StudentProfile::defaultDailyCourseTargets());
    EXPECT_EQ(text(*form, "studentGoal.newStudent"), "新增学生");
    EXPECT_EQ(find<QComboBox>(*form, "studentGoal.student")->currentText(), "小华");
}

TEST_F(StudentGoalSettingsViewTest, RefusalsAndInvalidValuesShowInTheStatusLine)
{
    const auto form = open();
    find<QLineEdit>(*form, "studentGoal.zone")->setText("Nowhere/City");
    click(*form, "studentGoal.saveStudent");
    EXPECT_EQ(text(*form, "studentGoal.status"), "学生姓名、时区或学习目标不合法。");
    // A refused save leaves the typed text in place, so the user can correct it.
    EXPECT_EQ(find<QLineEdit>(*form, "studentGoal.zone")->text(), "Nowhere/City");

    // Only the sheet goes; the form object lives on and can still be clicked. The goal save is now
    // refused, which is why the fixture presents the sheet.
    dismiss(AppModel::Sheet::settings);
    click(*form, "studentGoal.saveGoal");
    EXPECT_EQ(text(*form, "studentGoal.status"), "请在存储正常时进入管理员设置管理考试目标。");
}

TEST_F(StudentGoalSettingsViewTest, GoalsWithoutTierLoadPerCourseAndUntieredCoursesSaveNone)
{
    model->records().change([&](learnapp::RecordsEdit& s) {
        // std::nullopt stores the goal with no tier at all. The form must still check one:
        // extended for 0580, core for 0653.
        auto goal = studyGoal(studentID(), "0580", std::nullopt, bed.clock->date);
        s.studyGoals.push_back(goal);
        goal = studyGoal(studentID(), "0653", std::nullopt, bed.clock->date);
        s.studyGoals.push_back(goal);
    });
    const auto form = open();
    EXPECT_TRUE(find<QAbstractButton>(*form, "studentGoal.tierExtended")->isChecked());
    chooseCourse(*form, "0653"); // tiered too, stored without tier
    EXPECT_TRUE(find<QAbstractButton>(*form, "studentGoal.tierCore")->isChecked());

    chooseCourse(*form, "0455"); // not tiered
    EXPECT_FALSE(shown(*form, "studentGoal.tier"));
    const auto boxes = all<QCheckBox>(*form, "studentGoal.chapter");
    ASSERT_GE(boxes.size(), 2u);
    // Saving an unchanged goal adds no record, so one chapter is dropped to give the save
    // something new.
    boxes.back()->setChecked(false);
    const auto before = goals();
    click(*form, "studentGoal.saveGoal");
    EXPECT_EQ(text(*form, "studentGoal.status"), "考试目标已保存，历史目标保留；不会改变临时练习选择。");
    ASSERT_EQ(goals(), before + 1);
    EXPECT_FALSE(model->records().store().studyGoals.back().tier);
}

TEST_F(StudentGoalSettingsViewTest, SelectingAllOfAnUnchangedGoalSavesNothing)
{
    const auto form = open();
    const auto before = goals();
    click(*form, "studentGoal.selectAll");
    click(*form, "studentGoal.saveGoal");
    EXPECT_EQ(text(*form, "studentGoal.status"), "考试目标已保存，历史目标保留；不会改变临时练习选择。");
    // The status text reads as it does for a real save, so only the unchanged count shows that no
    // duplicate goal was appended.
    EXPECT_EQ(goals(), before);
}

} // namespace
