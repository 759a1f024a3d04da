/*
 * The stored JSON form of a study report is fixed here, along with a few values worked out from
 * its fields. Most checks start from minimalReport(), encode it, and then either inspect the text
 * or decode it again, sometimes after damaging it. Reports already saved must stay readable, so
 * key names, key order and the split between required and optional keys are treated as a contract.
 */
#include "learnkit/records/study_report.hpp"
#include "learnkit/support/json.hpp"
#include "support/report_fixtures.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace learnkit {
namespace {

// The optional fields are left empty and several counters keep their defaults, so the tests can
// see what a report writes when little is set.
StudyReport minimalReport()
{
    StudyReport r;
    r.id = *Uuid::parse("00000000-0000-4000-8000-000000000001");
    r.studentID = *Uuid::parse("11111111-2222-3333-4444-555555555555");
    r.period = ReportPeriod::week;
    r.start = Date(780000000);
    // 780604800 - 780000000 is 604800 seconds, exactly seven days, in line with the weekly period.
    r.end = Date(780604800);
    r.timeZoneID = "Asia/Shanghai";
    // The half second checks that fractions of a second survive encoding.
    r.generatedAt = Date(780100000.5);
    r.sourceDigest = std::string(64, 'e');
    r.dailyTarget = 120;
    r.weeklyDays = 5;
    r.submitted = 12;
    r.corrections = 3;
    // The last value is an absent progress list, which is not the same as an empty one: absent
    // means that the key isn't written at all.
    r.courses = {{testsupport::insightOf(testsupport::unitOneMathsGoal()), 0, 0, 0, std::nullopt, 0, std::nullopt}};
    r.encouragement = "加油";
    return r;
}

TEST(StudyReportRecords, OptionalKeysStayAbsentThroughARoundTrip)
{
    const auto report = minimalReport();
    const auto text = json::encode(report);
    // An empty optional leaves out its key instead of writing null. The quotes around the name
    // limit the search to whole keys, and the search covers nested course keys such as
    // rawPercentage too.
    for (const auto* key : {"dailyCourseProgress", "aiExplanation", "aiModel", "aiExplainedAt", "rawPercentage", "progress"})
        EXPECT_EQ(text.find(std::string("\"") + key + "\""), std::string::npos) << key;
    EXPECT_EQ(json::decode<StudyReport>(text), report);

    // The same optional fields are now filled, so a field that is written but not read back, or
    // the reverse, shows up as a difference. The exported form has to carry them as well.
    auto full = report;
    full.dailyCourseProgress = std::vector<DailyCourseProgress>{{"0580", 20, 21, 1}};
    full.courses[0].rawPercentage = 62.5;
    full.courses[0].progress = std::vector<PointProgress>{{"0580-1.2", "C1.2 · Sets", 55, 68}};
    full.aiExplanation = "说明";
    full.aiModel = "model";
    full.aiExplainedAt = Date(780200000);
    EXPECT_EQ(json::decode<StudyReport>(json::encode(full)), full);
    EXPECT_EQ(json::decode<StudyReport>(json::encode(full, json::Form::exported)), full);
}

TEST(StudyReportRecords, KeysInDeclarationOrderAndPeriodAsRawValue)
{
    // ordered_json keeps the keys as they stand in the text. The plain json type sorts them by
    // name and would hide a change of order.
    const auto object = nlohmann::ordered_json::parse(json::encode(minimalReport()));
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id",
                                              "studentID",
                                              "period",
                                              "start",
                                              "end",
                                              "timeZoneID",
                                              "generatedAt",
                                              "version",
                                              "rulesVersion",
                                              "sourceDigest",
                                              "dailyTarget",
                                              "weeklyDays",
                                              "learningDays",
                                              "submitted",
                                              "graded",
                                              "pending",
                                              "corrections",
                                              "voided",
                                              "answerSeconds",
                                              "reviewSeconds",
                                              "waitingSeconds",
                                              "pauseSeconds",
                                              "unmeasuredSessions",
                                              "courses",
                                              "recommendations",
                                              "encouragement"}));
    // The stored value is the Chinese label and not the enumerator name, so changing the label
    // would make saved reports unreadable.
    EXPECT_EQ(object["period"], "周报");

    // Every listed period must map to its raw value and back; the enumerator name "week" is not
    // accepted as a substitute.
    for (const auto period : allReportPeriods) EXPECT_EQ(reportPeriod(rawValue(period)), period);
    EXPECT_EQ(reportPeriod("week"), std::nullopt);
    auto text = json::encode(minimalReport());
    // The label is found because the encoder writes UTF-8 directly. If it were escaped, find()
    // would fail and replace() would throw std::out_of_range.
    text.replace(text.find("周报"), std::string("周报").size(), "week");
    EXPECT_THROW(json::decode<StudyReport>(text), json::Error);
}

TEST(StudyReportRecords, RequiredKeysAreRequired)
{
    // Order plays no part in decoding, so the plain json type will do here.
    const auto object = nlohmann::json::parse(json::encode(minimalReport()));
    for (const auto* key : {"id", "version", "sourceDigest", "courses", "recommendations", "encouragement"}) {
        // A fresh copy per key means that one missing key at a time causes the error.
        auto missing = object;
        missing.erase(key);
        EXPECT_THROW(json::decode<StudyReport>(missing.dump()), json::Error) << key;
    }
    auto courseWithoutNewCoverage = object;
    // The rule reaches into nested records: a course without newCoverage makes the whole report
    // fail.
    courseWithoutNewCoverage["courses"][0].erase("newCoverage");
    EXPECT_THROW(json::decode<StudyReport>(courseWithoutNewCoverage.dump()), json::Error);
}

TEST(StudyReportRecords, DerivedValues)
{
    const auto report = minimalReport();
    // 12 submitted less 3 corrections.
    EXPECT_EQ(report.independentCount(), 9);
    EXPECT_EQ(report.interval(), (DateInterval{Date(780000000), Date(780604800)}));
    // A course summary has no id of its own; it takes the course code of the goal inside its
    // insight.
    EXPECT_EQ(report.courses[0].id(), "0580");

    // The id joins the goal id and the knowledge id with a colon. The UUID is parsed from lower
    // case but printed in upper case, so code that compares these strings must expect capitals.
    const PracticeRecommendation a{*Uuid::parse("6f9619ff-8b86-d011-b42d-00c04fc964ff"), "0580", "0580-1.2", "C1.2 · Sets", "r"};
    auto b = a;
    // The same knowledge point under another goal must get a different id, or two entries in a
    // list would be taken for one.
    b.goalID = *Uuid::parse("00000000-0000-4000-8000-000000000009");
    EXPECT_EQ(a.id(), "6F9619FF-8B86-D011-B42D-00C04FC964FF:0580-1.2");
    EXPECT_NE(a.id(), b.id());
}

} // namespace
} // namespace learnkit
