/*
 * Pins down the JSON form of the course insight and daily progress records, because stored text
 * has to read back to equal values. One sample insight with both present and absent optional
 * values feeds the first three tests, which encode it, look at the parsed text, damage it or
 * decode it again. Absent optionals may be missing from the text, but a missing required key
 * rejects the whole record. The last test covers the values that daily progress derives from its
 * fields.
 */
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/daily_course_progress.hpp"
#include "learnkit/support/json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace learnkit {
namespace {

const Uuid goalID = *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const Uuid studentID = *Uuid::parse("11111111-2222-3333-4444-555555555555");
const Uuid sessionID = *Uuid::parse("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

StudyGoal mathsGoal()
{
    return {goalID, studentID, "0580", 2027, CourseTier::extended, {"cambridge-2027-0580-1"}, Date(780000000)};
}

CourseInsight sampleInsight()
{
    CourseInsight insight;
    insight.goal = mathsGoal();
    insight.title = "数学";
    insight.score = 83.5;
    // Fractions of .25 are exact in binary, so the dates can be compared for equality after a
    // round trip. The second date is 604800 seconds, seven days, after the first.
    insight.points = {{"0580-1.1:Core:Content:1", "cambridge-2027-0580-1", "C1.1 · Types of number", 83.33, 6, Date(780001000.25),
                       Date(780605800.25), true}};
    // The second chapter and the second mock score have no percentage. The test of absent
    // optionals relies on those positions.
    insight.chapters
        = {{"cambridge-2027-0580-1", "1 Number", 83.5, 1, 4}, {"cambridge-2027-0580-2", "2 Algebra", std::nullopt, 0, 3}};
    insight.independentAnswers = 9;
    insight.mappedAnswers = 7;
    insight.corrections = 1;
    insight.pending = 2;
    insight.voided = 1;
    insight.unmapped = 2;
    insight.learningDays = 3;
    insight.provisional = true;
    insight.mockScores
        = {{sessionID, "Paper 2", Date(780002000), 71.25, false}, {sessionID, "Paper 4", Date(780003000), std::nullopt, true}};
    return insight;
}

TEST(InsightRecords, RoundTripInDeclarationOrder)
{
    const auto insight = sampleInsight();
    const auto text = json::encode(insight);
    EXPECT_EQ(json::decode<CourseInsight>(text), insight);
    // The exported form may differ as text, but it must decode to the same record.
    EXPECT_EQ(json::decode<CourseInsight>(json::encode(insight, json::Form::exported)), insight);

    // An ordered parse is needed here: plain nlohmann::json sorts its keys by name and would hide
    // the order in which they were written.
    const auto object = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"goal", "title", "score", "points", "chapters", "independentAnswers",
                                              "mappedAnswers", "corrections", "pending", "voided", "unmapped", "learningDays",
                                              "provisional", "mockScores"}));
    EXPECT_EQ(object["goal"]["id"], "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(object["points"][0]["lastAnsweredAt"], 780001000.25);
    EXPECT_EQ(insight.id(), goalID);

    const DailyCourseProgress progress{"0580", 20, 25, 1};
    // The exact text is compared, so renaming or reordering a field, or adding spaces, breaks this
    // check.
    EXPECT_EQ(json::encode(progress), R"({"courseCode":"0580","target":20,"independentCount":25,"completedDays":1})");
    EXPECT_EQ(json::decode<DailyCourseProgress>(json::encode(progress)), progress);
}

TEST(InsightRecords, AbsentOptionalsAreLeftOutAndReadBackAbsent)
{
    auto insight = sampleInsight();
    insight.score.reset();
    insight.mappedAnswers.reset();
    const auto text = json::encode(insight);
    const auto object = nlohmann::json::parse(text);
    // The key itself must be missing: contains would also be true for a key written with a null
    // value.
    EXPECT_FALSE(object.contains("score"));
    EXPECT_FALSE(object.contains("mappedAnswers"));
    EXPECT_FALSE(object["chapters"][1].contains("percentage"));
    EXPECT_FALSE(object["mockScores"][1].contains("percentage"));
    EXPECT_EQ(json::decode<CourseInsight>(text), insight);
}

TEST(InsightRecords, MissingRequiredKeysFailTheWholeRecord)
{
    const auto object = nlohmann::json::parse(json::encode(sampleInsight()));
    // Each path leads to one required key, with array positions written as digits. Together they
    // reach the top level, the nested goal, and the elements of the points, chapters and
    // mockScores arrays.
    const std::vector<std::vector<std::string>> paths = {
        {"learningDays"},           {"mockScores"},
        {"goal", "studentID"},      {"points", "0", "dueAt"},
        {"chapters", "0", "total"}, {"mockScores", "0", "abandoned"},
    };
    for (const auto& path : paths) {
        // A fresh copy for each path keeps exactly one key missing, so a failure points to that
        // key.
        auto broken = object;
        nlohmann::json* parent = &broken;
        // The walk stops one step short, at the parent of the key to erase. For chapters, 0, total
        // it goes to the chapters array, then to its element 0, and total is erased there. A path
        // of one key skips the loop and erases from the root.
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            parent = parent->is_array() ? &(*parent)[std::stoul(path[i])] : &(*parent)[path[i]];
        parent->erase(path.back());
        EXPECT_THROW(json::decode<CourseInsight>(broken.dump()), json::Error) << path.back();
    }
    EXPECT_THROW(json::decode<DailyCourseProgress>(R"({"courseCode":"0580","target":20,"independentCount":1})"), json::Error);
    // A fraction in an integer field is an error and is not cut down to 20.
    EXPECT_THROW(
        json::decode<DailyCourseProgress>(R"({"courseCode":"0580","target":20.5,"independentCount":1,"completedDays":0})"),
        json::Error);
}

TEST(InsightRecords, DailyProgressTitleAndCompletion)
{
    struct Case {
        const char* courseCode;
        std::int64_t target, independentCount;
        const char* title;
        bool complete;
    };
    // Reaching the target exactly is enough, so 20 of 20 is complete and 19 is not, and a target
    // of 0 is met without answers. A code without a known course name serves as its own title.
    const Case cases[] = {
        {"0580", 20, 20, "数学", true},
        {"0500", 20, 19, "第一语言英语", false},
        {"9999", 20, 21, "9999", true},
        {"", 0, 0, "", true},
    };
    for (const auto& c : cases) {
        const DailyCourseProgress progress{c.courseCode, c.target, c.independentCount, 1};
        EXPECT_EQ(progress.title(), c.title) << c.courseCode;
        EXPECT_EQ(progress.isComplete(), c.complete) << c.courseCode;
        EXPECT_EQ(progress.id(), c.courseCode);
    }
}

} // namespace
} // namespace learnkit
