/*
 * Tests the profile sheet: the entry step with its forced choice, creating a profile, refusing a
 * name, switching to another profile, and the list of time zones. The fixture stores a second
 * student and presents the sheet before a test opens its view, so the picker has another entry to
 * choose. Results are read both from the widgets and from the navigation, which tells whether the
 * sheet is still presented.
 */
#include "learnapp/screens/students/student_profile_view.hpp"

#include "../screen_fixture.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "support/student_fixtures.hpp"

#include <QComboBox>
#include <QLineEdit>

namespace {

using namespace testsupport;
using learnapp::AppModel;

class StudentProfileViewTest : public ScreenTest {
protected:
    StudentProfileViewTest()
    {
        auto other = studentProfile("Bo", "America/Chicago");
        // A fixed id lets the tests pick this profile and compare against it without a search.
        other.id = fixedID(9);
        other.dailyCourseTargets = learnkit::StudentProfile::defaultDailyCourseTargets();
        model->records().change([&](learnapp::RecordsEdit& s) { s.students.push_back(other); });
        model->navigation().present(AppModel::Sheet::studentProfile);
        settle();
    }

    std::unique_ptr<learnapp::StudentProfileView> open()
    {
        auto sheet = std::make_unique<learnapp::StudentProfileView>(model->navigation(), model->cloud(), model->students());
        sheet->show();
        settle();
        return sheet;
    }

    void pick(const learnapp::StudentProfileView& sheet, const learnkit::Uuid& id)
    {
        auto* picker = find<QComboBox>(sheet, "profile.students");
        const int index = picker->findData(QString::fromStdString(id.string()));
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_GE(index, 0);
        picker->setCurrentIndex(index);
        // Sent by hand, as setCurrentIndex alone raises only the change signals.
        Q_EMIT picker->activated(index);
        settle();
    }
};

TEST_F(StudentProfileViewTest, TheEntryStepHasItsOwnTitleAndClosesOnlyAfterASave)
{
    // Comes before open() so that the view is built in the entry step, with the other title and no
    // close button.
    model->navigation().prepareStudentEntry();
    ASSERT_TRUE(model->navigation().studentEntryRequired());
    const auto sheet = open();
    EXPECT_EQ(text(*sheet, "profile.title"), "选择或创建我的资料");
    EXPECT_FALSE(shown(*sheet, "profile.close"));
    click(*sheet, "profile.create");
    // The stored name must come back without the surrounding spaces.
    find<QLineEdit>(*sheet, "profile.name")->setText("  新同学 ");
    click(*sheet, "profile.save");
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::studentProfile));
    EXPECT_FALSE(model->navigation().studentEntryRequired());
    EXPECT_EQ(model->students().student().name, "新同学");
}

TEST_F(StudentProfileViewTest, ABlankNameKeepsSaveDisabledAndErrorsStayInTheSheet)
{
    const auto sheet = open();
    EXPECT_EQ(text(*sheet, "profile.title"), "个人资料");
    EXPECT_EQ(text(*sheet, "profile.save"), "保存我的资料");
    find<QLineEdit>(*sheet, "profile.name")->setText(" \n ");
    EXPECT_FALSE(enabled(*sheet, "profile.save"));

    click(*sheet, "profile.create");
    EXPECT_EQ(text(*sheet, "profile.save"), "创建并开始学习");
    // Differs from the stored "Bo" only in case, and still counts as the same name.
    find<QLineEdit>(*sheet, "profile.name")->setText("bo");
    click(*sheet, "profile.save");
    EXPECT_EQ(text(*sheet, "profile.error"), "已有同名资料，请选择已有资料或使用不同昵称。");
    EXPECT_TRUE(model->navigation().presented(AppModel::Sheet::studentProfile));
    // Going back must clear the error, or it would stay beside a form it does not belong to.
    click(*sheet, "profile.back");
    EXPECT_FALSE(shown(*sheet, "profile.error"));
}

TEST_F(StudentProfileViewTest, PickingAnotherProfileHidesTheFormUntilItIsUsed)
{
    const auto sheet = open();
    EXPECT_TRUE(shown(*sheet, "profile.name"));
    EXPECT_FALSE(shown(*sheet, "profile.pickNote"));
    pick(*sheet, fixedID(9));
    EXPECT_FALSE(shown(*sheet, "profile.name"));
    EXPECT_TRUE(shown(*sheet, "profile.pickNote"));
    click(*sheet, "profile.use");
    EXPECT_EQ(model->students().student().id, fixedID(9));
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::studentProfile));
}

TEST_F(StudentProfileViewTest, TheZonesKeepAStoredZoneSortedAndOnce)
{
    const auto zones = learnapp::StudentProfileView::zones("America/Chicago");
    EXPECT_TRUE(zones.contains("America/Chicago"));
    EXPECT_TRUE(std::is_sorted(zones.begin(), zones.end()));
    // Asia/Shanghai is listed whether or not it is the zone passed in, and passing it must not add
    // a second entry.
    EXPECT_EQ(zones.count("Asia/Shanghai"), 1);
    EXPECT_EQ(learnapp::StudentProfileView::zones("Asia/Shanghai").count("Asia/Shanghai"), 1);
    const auto sheet = open();
    EXPECT_TRUE(text(*sheet, "profile.membership").startsWith("当前为本地资料"));
}

} // namespace
