/*
 * Exercises the navigation controller against a fake host whose plain fields stand in for the rest
 * of the application. Each test builds the host first, hands its callbacks to the controller, then
 * drives the controller and reads back its sheet, course code, message or entry flag. The
 * callbacks read the fields when called, so a test can change the host's answers after the
 * controller exists. The cloud sheet's visibility lives in the host, while the other sheets' state
 * is read from the controller.
 */
#include "learnapp/controller/navigation/navigation_controller.hpp"

#include <gtest/gtest.h>

namespace learnapp {
namespace {

using Sheet = NavigationController::Sheet;
using Gate = GateController::Gate;

// The rest of the controller as navigation sees it, set by each test.
struct FakeHost {
    bool loading = false;
    bool cloudVisible = false;
    bool entryAllowed = true;
    // Holds at most one pending destination; taking it empties the field.
    std::optional<Gate> destination;

    // The callbacks capture this object's address, so it must stay in place and outlive the
    // controller; declaring it before the controller in each test ensures that.
    NavigationController::Host host()
    {
        return {
            .recordsLoading = [this] { return loading; },
            .openCloudAccount = [this] { cloudVisible = true; },
            .closeCloudAccount = [this] { cloudVisible = false; },
            .cloudAccountVisible = [this] { return cloudVisible; },
            .studentEntryAllowed = [this] { return entryAllowed; },
            .takeGateDestination = [this] { return std::exchange(destination, std::nullopt); },
        };
    }
};

TEST(NavigationController, OneSheetAtATimeAndDismissClosesOnlyTheOneShown)
{
    FakeHost fake;
    NavigationController navigation(fake.host());
    navigation.present(Sheet::settings);
    navigation.present(Sheet::audit);
    EXPECT_EQ(navigation.sheet(), Sheet::audit);
    EXPECT_FALSE(navigation.presented(Sheet::settings));
    navigation.dismiss(Sheet::settings);
    EXPECT_EQ(navigation.sheet(), Sheet::audit) << "a sheet not shown closes nothing";
    navigation.dismiss(Sheet::audit);
    EXPECT_EQ(navigation.sheet(), std::nullopt);

    // The cloud sheet is the host's and course details stand beside the sheet.
    navigation.present(Sheet::review);
    navigation.present(Sheet::cloud);
    // Presenting details without a course code has no effect; showCourseDetail below supplies the
    // code that makes them count as presented.
    navigation.present(Sheet::courseDetail);
    EXPECT_TRUE(navigation.presented(Sheet::cloud));
    EXPECT_EQ(navigation.sheet(), Sheet::review);
    EXPECT_FALSE(navigation.presented(Sheet::courseDetail)) << "details need a course";
    navigation.showCourseDetail("0580");
    EXPECT_TRUE(navigation.presented(Sheet::courseDetail));
    navigation.dismiss(Sheet::courseDetail);
    navigation.dismiss(Sheet::cloud);
    EXPECT_EQ(navigation.detailCourseCode(), std::nullopt);
    EXPECT_FALSE(fake.cloudVisible);
    EXPECT_EQ(navigation.sheet(), Sheet::review);
}

TEST(NavigationController, NoSheetOpensWhileTheRecordsAreRead)
{
    FakeHost fake;
    fake.loading = true;
    NavigationController navigation(fake.host());
    for (const auto sheet : {Sheet::settings, Sheet::studentProfile, Sheet::cloud}) navigation.present(sheet);
    // Opening the profile directly is a separate entry point from present, so it is checked
    // against loading too.
    navigation.openStudentProfile();
    EXPECT_EQ(navigation.sheet(), std::nullopt);
    EXPECT_FALSE(fake.cloudVisible);
}

TEST(NavigationController, StudentEntryIsMandatoryUntilClosedOrReopenedByChoice)
{
    FakeHost fake;
    NavigationController navigation(fake.host());
    // Set after construction, yet it still takes effect because the callback reads the field at
    // the time of the call.
    fake.entryAllowed = false;
    navigation.prepareStudentEntry();
    EXPECT_FALSE(navigation.studentEntryRequired());
    EXPECT_EQ(navigation.sheet(), std::nullopt);

    fake.entryAllowed = true;
    navigation.prepareStudentEntry();
    EXPECT_TRUE(navigation.studentEntryRequired());
    EXPECT_EQ(navigation.sheet(), Sheet::studentProfile);
    navigation.openStudentProfile();
    EXPECT_FALSE(navigation.studentEntryRequired()) << "opened by choice, the student may close it";

    // Without this call the flag would already be false from openStudentProfile, and the check
    // after closing would prove nothing about closeStudentProfile.
    navigation.prepareStudentEntry();
    navigation.closeStudentProfile();
    EXPECT_FALSE(navigation.studentEntryRequired());
    EXPECT_EQ(navigation.sheet(), std::nullopt);
}

TEST(NavigationController, AnAcceptedPasswordOpensItsSheetOnce)
{
    const struct {
        std::optional<Gate> destination;
        std::optional<Sheet> sheet;
    } cases[] = {
        {Gate::review, Sheet::review},
        {Gate::settings, Sheet::settings},
        {Gate::exit, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeHost fake;
        fake.destination = c.destination;
        NavigationController navigation(fake.host());
        navigation.gateDismissed();
        EXPECT_EQ(navigation.sheet(), c.sheet);
        // Clears whichever sheet the first dismissal opened, so a sheet seen after the second
        // could only come from a destination used twice.
        navigation.dismiss(Sheet::review);
        navigation.dismiss(Sheet::settings);
        navigation.gateDismissed();
        EXPECT_EQ(navigation.sheet(), std::nullopt) << "the destination is taken with the first dismissal";
    }
}

TEST(NavigationController, AnnouncesOnlyWhatChanged)
{
    FakeHost fake;
    NavigationController navigation(fake.host());
    int changes = 0;
    QObject::connect(&navigation, &NavigationController::changed, [&] { ++changes; });
    navigation.showMessage("保存失败");
    navigation.showMessage("保存失败");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(navigation.message(), "保存失败");
    navigation.dismissMessage();
    navigation.dismissMessage();
    // No sheet is open, so this must not signal. The count is one for the first message and one
    // for its dismissal, making 2; the three redundant calls add nothing.
    navigation.dismiss(Sheet::audit);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(navigation.message(), std::nullopt);
}

} // namespace
} // namespace learnapp
