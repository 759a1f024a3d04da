#include "learnkit/records/student_profile.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/student_fixtures.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace learnkit {
namespace {

using testsupport::studentProfile;

const std::string targetsMessage = "每日小目标须包含全部六科，每科必须为 20–60 道独立作答。";
const std::string profileMessage = "学生姓名、时区或学习目标不合法。";

CourseIntegers targets(std::int64_t value)
{
    return {{"0580", value}, {"0500", value}, {"0264", value}, {"0455", value}, {"0653", value}, {"0452", value}};
}

std::string repeated(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(StudentProfile, ValidationChecksInOrderWithTwoMessages)
{
    const struct {
        const char* name;
        std::function<void(StudentProfile&)> change;
        std::string message; // empty: passes
    } cases[] = {
        {"defaults", [](StudentProfile&) {}, ""},
        {"targets of 20 and 60",
         [](StudentProfile& p) { p.dailyCourseTargets = targets(20), (*p.dailyCourseTargets)["0452"] = 60; }, ""},
        {"target of 19", [](StudentProfile& p) { p.dailyCourseTargets = targets(19); }, targetsMessage},
        {"target of 61", [](StudentProfile& p) { p.dailyCourseTargets = targets(30), (*p.dailyCourseTargets)["0653"] = 61; },
         targetsMessage},
        {"seventh key", [](StudentProfile& p) { p.dailyCourseTargets = targets(30), (*p.dailyCourseTargets)["9999"] = 30; },
         targetsMessage},
        {"course missing", [](StudentProfile& p) { p.dailyCourseTargets = targets(30), p.dailyCourseTargets->erase("0264"); },
         targetsMessage},
        {"empty targets", [](StudentProfile& p) { p.dailyCourseTargets = CourseIntegers{}; }, targetsMessage},
        {"targets before name", [](StudentProfile& p) { p.dailyCourseTargets = targets(10), p.name = ""; }, targetsMessage},
        {"40 characters", [](StudentProfile& p) { p.name = repeated("学", 40); }, ""},
        {"40 clusters of several code points", [](StudentProfile& p) { p.name = repeated("e\xCC\x81", 40); }, ""},
        {"39 characters and two spaces", [](StudentProfile& p) { p.name = repeated("a", 39) + "  "; }, profileMessage},
        {"41 characters", [](StudentProfile& p) { p.name = repeated("a", 41); }, profileMessage},
        {"only spaces and line breaks", [](StudentProfile& p) { p.name = " \n\u3000 "; }, profileMessage},
        {"unknown zone", [](StudentProfile& p) { p.timeZoneID = "Mars/Olympus"; }, profileMessage},
        {"New York", [](StudentProfile& p) { p.timeZoneID = "America/New_York"; }, ""},
        {"weekly days 0", [](StudentProfile& p) { p.weeklyDays = 0; }, profileMessage},
        {"weekly days 8", [](StudentProfile& p) { p.weeklyDays = 8; }, profileMessage},
        {"weekly days 1", [](StudentProfile& p) { p.weeklyDays = 1; }, ""},
        {"paper lengths",
         [](StudentProfile& p) {
             p.dailyPaperMinutes = CourseIntegers{{"0580", 60}, {"0500", 30}};
         },
         ""},
        {"legacy paper length",
         [](StudentProfile& p) {
             p.dailyPaperMinutes = CourseIntegers{{"0580", 20}};
         },
         profileMessage},
        {"paper length 45",
         [](StudentProfile& p) {
             p.dailyPaperMinutes = CourseIntegers{{"0580", 45}};
         },
         profileMessage},
        {"paper length of no course",
         [](StudentProfile& p) {
             p.dailyPaperMinutes = CourseIntegers{{"9999", 30}};
         },
         profileMessage},
        {"daily target and date unchecked", [](StudentProfile& p) { p.dailyTarget = -5, p.createdAt = Date(-1e12); }, ""},
    };
    for (const auto& c : cases) {
        auto profile = studentProfile();
        c.change(profile);
        const auto before = profile;
        try {
            EXPECT_EQ(&profile.validated(), &profile) << c.name;
            EXPECT_EQ(c.message, "") << c.name;
        } catch (const StudyError& e) {
            EXPECT_EQ(e.kind(), StudyError::Kind::service) << c.name;
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
        EXPECT_EQ(profile, before) << c.name;
    }
}

TEST(StudentProfile, DailyMinutesReadLegacyLengthsAsThirty)
{
    const struct {
        std::optional<CourseIntegers> stored;
        const char* course;
        std::int64_t minutes;
    } cases[] = {
        {std::nullopt, "0580", 30},
        {CourseIntegers{}, "0580", 30},
        {CourseIntegers{{"0580", 20}}, "0580", 30},
        {CourseIntegers{{"0580", 15}}, "0580", 30},
        {CourseIntegers{{"0580", 45}}, "0580", 45},
        {CourseIntegers{{"0500", 40}}, "0500", 40},
        {CourseIntegers{{"0500", 40}}, "0580", 30},
    };
    for (const auto& c : cases) {
        auto profile = studentProfile();
        profile.dailyPaperMinutes = c.stored;
        EXPECT_EQ(profile.dailyMinutes(c.course), c.minutes) << c.course << " " << json::encode(c.stored);
    }
}

TEST(StudentProfile, CourseTargetsAndWeekendDefaults)
{
    auto profile = studentProfile();
    EXPECT_EQ(profile.courseTargets(), targets(20));
    EXPECT_EQ(profile.totalDailyCourseTarget(), 120);
    EXPECT_FALSE(profile.weekendReplacesDaily());
    profile.dailyCourseTargets = targets(30);
    (*profile.dailyCourseTargets)["0580"] = 60;
    profile.replaceWeekendMiniPapers = true;
    EXPECT_EQ(profile.totalDailyCourseTarget(), 210);
    EXPECT_TRUE(profile.weekendReplacesDaily());
}

TEST(StudentProfile, CalendarUsesTheStudentsZoneOrTheMachinesOne)
{
    EXPECT_EQ(studentProfile("a", "America/New_York").calendar().timeZoneID(), "America/New_York");
    EXPECT_EQ(studentProfile("a", "Nowhere/Else").calendar().timeZoneID(), Calendar::currentTimeZoneID());
    const auto calendar = studentProfile("a", "Asia/Shanghai").calendar();
    EXPECT_EQ(calendar.weekday(calendar.date(2026, 1, 5)), 2); // a Monday
}

TEST(StudentProfile, JsonFormWritesOptionalKeysOnlyWhenPresent)
{
    auto profile = studentProfile();
    EXPECT_EQ(json::encode(profile), R"({"id":"00000000-0000-0000-0000-000000000001","name":"小明","timeZoneID":"Asia/Shanghai",)"
                                     R"("dailyTarget":60,"weeklyDays":7,"createdAt":780000000})");
    EXPECT_EQ(json::decode<StudentProfile>(json::encode(profile)), profile);

    profile.dailyCourseTargets = targets(25);
    profile.dailyPaperMinutes = CourseIntegers{{"0580", 15}};
    profile.replaceWeekendMiniPapers = false;
    const auto text = json::encode(profile);
    EXPECT_NE(text.find(R"("dailyTarget":60,"dailyCourseTargets":{"0264":25,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("createdAt":780000000,"dailyPaperMinutes":{"0580":15},"replaceWeekendMiniPapers":false})"),
              std::string::npos)
        << text;
    EXPECT_EQ(json::decode<StudentProfile>(text), profile); // reading does not validate

    for (const char* key : {"id", "name", "timeZoneID", "dailyTarget", "weeklyDays", "createdAt"}) {
        auto object = nlohmann::json::parse(json::encode(studentProfile()));
        object.erase(key);
        EXPECT_THROW(json::decode<StudentProfile>(object.dump()), json::Error) << key;
    }
    EXPECT_THROW(
        json::decode<StudentProfile>(R"({"id":"00000000-0000-0000-0000-000000000001","name":"a","timeZoneID":"UTC",)"
                                     R"("dailyTarget":60,"weeklyDays":7,"createdAt":0,"dailyCourseTargets":{"0580":"20"}})"),
        json::Error);
}

} // namespace
} // namespace learnkit
