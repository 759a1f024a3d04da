#include "learnkit/insights/learning_reports.hpp"
#include "learnkit/support/json.hpp"
#include "support/report_store_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace learnkit {
namespace {

using testsupport::economicsUnitOne;

// A week of two courses: a point that improved on new evidence, a new weak point, a correction, a
// pending written answer, a voided answer, time in three phases and a session without time.
testsupport::ReportStore weekOfTwoCourses()
{
    testsupport::ReportStore f;
    f.goal();
    f.goal(std::nullopt, economicsUnitOne);
    const std::string sets = "0580-1.2";
    const std::string numbers = "0580-1.1:Core:Content:1";
    const std::string economics = "0455-1.1:Core:Content:1";

    const auto before = f.session(f.at(3, 19), f.at(3, 20)).id;
    f.answer(before, "m1", sets, f.at(3, 19, 10));
    f.answer(before, "m2", sets, f.at(4, 19, 10), false);
    f.answer(before, "m3", sets, f.at(5, 19, 10));

    const auto monday = f.session(f.at(10, 19), f.at(10, 20)).id;
    f.answer(monday, "m4", sets, f.at(10, 19, 10));
    f.answer(monday, "m5", sets, f.at(10, 19, 20));
    f.answer(monday, "m6", numbers, f.at(10, 19, 30), false);
    f.answer(monday, "m4", sets, f.at(10, 19, 40)).purpose = "correction";
    f.span(monday, StudyPhase::answering, f.at(10, 19), f.at(10, 19, 50), 2700);
    f.span(monday, StudyPhase::reviewing, f.at(10, 19, 50), f.at(10, 20), 540.5);

    const auto thursday = f.session(f.at(13, 21), f.at(13, 22)).id;
    f.answer(thursday, "e1", economics, f.at(13, 21, 5), true, economicsUnitOne);
    f.answer(thursday, "e2", economics, f.at(13, 21, 15), true, economicsUnitOne).responseText = "Scarcity means...";
    f.answer(thursday, "e3", economics, f.at(13, 21, 25), true, economicsUnitOne).voidedAt = f.at(13, 21, 30);
    f.span(thursday, StudyPhase::paused, f.at(13, 21, 30), f.at(13, 21, 40), 600);

    f.session(f.at(15, 9), f.at(15, 9, 5)); // opened, nothing measured
    return f;
}

// The whole stored form of a report, checked by hand: any change here changes what every report
// shows and stores. Rebuild the file only for an intended change of the rules.
TEST(ReportGolden, WeekReportMatchesTheGoldenFile)
{
    const auto f = weekOfTwoCourses();
    const auto week = LearningReports::interval(ReportPeriod::week, f.at(12, 12), std::nullopt, f.calendar);
    auto report = LearningReports::make(f.store, f.student, ReportPeriod::week, week, f.at(20, 9));
    report.id = *Uuid::parse("00000000-0000-4000-8000-00000000AAAA");
    const auto actual = json::encode(report, json::Form::exported) + "\n";

    const auto path = std::filesystem::path(FOCUSDESK_SOURCE_DIR) / "tests" / "fixtures" / "study_report.golden.json";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(actual, golden.str());
    EXPECT_EQ(json::decode<StudyReport>(golden.str()), report);
}

} // namespace
} // namespace learnkit
