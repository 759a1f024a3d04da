#pragma once

#include "bench/fixture_random.hpp"
#include "learnkit/records/learning_store.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace benchfixture {

// The study reports a student saves, one a week, shaped like those report building makes: the
// week's counts and times from the records, a summary per course goal whose mastery evidence grows
// over the months, the planner's recommendations and, for about half, an AI explanation. The
// evidence is drawn rather than measured: building reports for real re-reads and digests the whole
// history each time, minutes for two years of records.
class WeeklyReports {
public:
    explicit WeeklyReports(FixtureRandom& random) : random_(random) {}

    // The report of `week`, made at `generatedAt` from the student's records of that week.
    learnkit::StudyReport report(const learnkit::LearningStore& store, const learnkit::StudentProfile& student,
                                 const learnkit::DateInterval& week, learnkit::Date generatedAt);

private:
    struct Course {
        std::vector<learnkit::KnowledgePoint> targets;
        learnkit::CourseInsight insight; // as of the end of the last report's week
    };

    // Appends the goal's summary and daily progress; the course's evidence moves on by the week.
    void addCourse(learnkit::StudyReport& report, const learnkit::LearningStore& store, const learnkit::StudyGoal& goal,
                   std::int64_t dailyTarget, const std::vector<const learnkit::Attempt*>& answers,
                   const learnkit::DateInterval& week);
    void observe(Course& course, const learnkit::DateInterval& week);
    void explain(learnkit::StudyReport& report);

    FixtureRandom& random_;
    std::map<std::string, Course> courses_; // by course code
};

} // namespace benchfixture
