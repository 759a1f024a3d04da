#include "learnkit/records/study_goal.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/student_fixtures.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace learnkit {
namespace {

using testsupport::fixedID;
using testsupport::studyGoal;

TEST(StudyGoal, ValidationRefusesAnythingButACurrentCourseGoal)
{
    const auto student = fixedID(1);
    const struct {
        const char* name;
        StudyGoal goal;
        bool valid;
    } cases[] = {
        {"0580 extended", studyGoal(student, "0580", CourseTier::extended), true},
        {"0653 core", studyGoal(student, "0653", CourseTier::core), true},
        {"0500 without a tier", studyGoal(student, "0500", std::nullopt), true},
        {"0580 without a tier", studyGoal(student, "0580", std::nullopt), false},
        {"0500 with a tier", studyGoal(student, "0500", CourseTier::core), false},
        {"unknown course",
         [&] {
             auto g = studyGoal(student, "0500", std::nullopt);
             g.courseCode = "0999";
             return g;
         }(),
         false},
        {"exam year 2028",
         [&] {
             auto g = studyGoal(student, "0500", std::nullopt);
             g.examYear = 2028;
             return g;
         }(),
         false},
        {"no chapters",
         [&] {
             auto g = studyGoal(student, "0500", std::nullopt);
             g.chapterIDs.clear();
             return g;
         }(),
         false},
        {"one chapter",
         [&] {
             auto g = studyGoal(student, "0264", std::nullopt);
             g.chapterIDs = {"cambridge-2027-0264-1"};
             return g;
         }(),
         true},
        {"chapter of another course",
         [&] {
             auto g = studyGoal(student, "0264", std::nullopt);
             g.chapterIDs.insert("cambridge-2027-0455-1");
             return g;
         }(),
         false},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(&c.goal.validated(), &c.goal) << c.name;
            EXPECT_TRUE(c.valid) << c.name;
        } catch (const StudyError& e) {
            EXPECT_FALSE(c.valid) << c.name;
            EXPECT_EQ(e.kind(), StudyError::Kind::service) << c.name;
            EXPECT_STREQ(e.what(), "考试目标须为当前 2027 科目、正确层级及有效章节。") << c.name;
        }
    }
}

std::vector<std::string> coverageKeys(const std::vector<KnowledgePoint>& points)
{
    std::vector<std::string> keys;
    for (const auto& p : points) keys.push_back(p.coverageKey());
    return keys;
}

TEST(StudyGoal, TargetsExpandTheEligiblePointsOfItsTier)
{
    auto goal = studyGoal(fixedID(1), "0580", std::nullopt);
    goal.chapterIDs = {"cambridge-2027-0580-1"};
    EXPECT_EQ(coverageKeys(goal.targets()),
              (std::vector<std::string>{"0580-1.1:Core:Content:1", "0580-1.1:Core:Content:3", "0580-1.2"}));
    goal.tier = CourseTier::extended;
    goal.chapterIDs.insert("cambridge-2027-0580-2");
    EXPECT_EQ(coverageKeys(goal.targets()),
              (std::vector<std::string>{"0580-1.1:Core:Content:1", "0580-1.1:Extended:Content:2", "0580-1.1:Core:Content:3",
                                        "0580-1.2", "0580-2.13:Extended:Content:1", "0580-2.1:Extended:Content:1"}));
}

TEST(StudyGoal, JsonFormKeepsTheTierNameAndTheChapterSet)
{
    StudyGoal goal{
        fixedID(9),       fixedID(1), "0580", 2027, CourseTier::extended, {"cambridge-2027-0580-2", "cambridge-2027-0580-1"},
        Date(800000000.5)};
    const auto text = json::encode(goal);
    EXPECT_EQ(text, R"({"id":"00000000-0000-0000-0000-000000000009","studentID":"00000000-0000-0000-0000-000000000001",)"
                    R"("courseCode":"0580","examYear":2027,"tier":"Extended",)"
                    R"("chapterIDs":["cambridge-2027-0580-1","cambridge-2027-0580-2"],"createdAt":800000000.5})");
    EXPECT_EQ(json::decode<StudyGoal>(text), goal);

    auto object = nlohmann::json::parse(text);
    object["chapterIDs"] = {"cambridge-2027-0580-2", "cambridge-2027-0580-1", "cambridge-2027-0580-2"};
    object.erase("tier");
    goal.tier.reset();
    EXPECT_EQ(json::decode<StudyGoal>(object.dump()), goal);
    EXPECT_EQ(json::encode(goal).find("tier"), std::string::npos);

    for (const auto& [key, value] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"tier", "extended"}, {"tier", "Higher"}, {"examYear", nullptr}, {"chapterIDs", "cambridge-2027-0580-1"}}) {
        auto bad = nlohmann::json::parse(text);
        bad[key] = value;
        EXPECT_THROW(json::decode<StudyGoal>(bad.dump()), json::Error) << key << " " << value.dump();
    }
}

} // namespace
} // namespace learnkit
