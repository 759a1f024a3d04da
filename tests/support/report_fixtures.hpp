#pragma once

#include "learnkit/records/study_report.hpp"

#include <string>

// Small report records to vary in tests. Knowledge points come from tests/fixtures/catalog.json:
// a 0580 Core goal on unit 1 aims at three targets.
namespace testsupport {

inline learnkit::StudyGoal unitOneMathsGoal()
{
    return {*learnkit::Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"),
            *learnkit::Uuid::parse("11111111-2222-3333-4444-555555555555"),
            "0580",
            2027,
            learnkit::CourseTier::core,
            {"cambridge-2027-0580-1"},
            learnkit::Date(780000000)};
}

inline learnkit::PointEvidence evidence(std::string id, double percentage, learnkit::Date dueAt, std::int64_t count = 3)
{
    return {id, "cambridge-2027-0580-1", "T " + id, percentage, count, learnkit::Date(780000000), dueAt, false};
}

inline learnkit::CourseInsight insightOf(learnkit::StudyGoal goal, std::vector<learnkit::PointEvidence> points = {})
{
    learnkit::CourseInsight insight;
    insight.goal = std::move(goal);
    insight.title = "数学";
    insight.points = std::move(points);
    insight.mappedAnswers = 0;
    return insight;
}

} // namespace testsupport
