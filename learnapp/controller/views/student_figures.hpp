#pragma once

#include "learnapp/controller/views/figure_cache.hpp"
#include "learnkit/insights/course_trend.hpp"
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/daily_course_progress.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/records_version.hpp"
#include "learnkit/records/student_index.hpp"
#include "learnkit/records/student_profile.hpp"

#include <future>
#include <optional>
#include <string>
#include <vector>

namespace learnapp {

// A student's mastery figures, each computed once and kept until the records it read, the student,
// the course or the moment asked for make a difference: a moment after every record dated in
// them (the usual "now") gives what any other such moment gives, so those share one result.
// Equal to StudentRecords' functions and courseTrend computed afresh. Main thread only.
class StudentFigures {
public:
    std::vector<learnkit::CourseInsight> courseInsights(const learnkit::LearningStore& store, const learnkit::StudentIndex& index,
                                                        const learnkit::StudentProfile& student, learnkit::Date now);
    std::optional<learnkit::CourseInsight> insight(const learnkit::LearningStore& store, const learnkit::StudentIndex& index,
                                                   const learnkit::StudentProfile& student, const std::string& courseCode,
                                                   learnkit::Date asOf);
    std::vector<learnkit::DailyCourseProgress> todayProgress(const learnkit::LearningStore& store,
                                                             const learnkit::StudentIndex& index,
                                                             const learnkit::StudentProfile& student, learnkit::Date now);
    // The latest moment one of the student's answers was graded (the distant past when none was).
    learnkit::Date latestGradingDate(const learnkit::LearningStore& store, const learnkit::StudentIndex& index,
                                     const learnkit::StudentProfile& student);
    std::vector<learnkit::TrendPoint> courseTrend(const learnkit::LearningStore& store, const learnkit::StudentIndex& index,
                                                  const learnkit::StudentProfile& student, const std::string& courseCode,
                                                  learnkit::Date now);

    // What a figure was computed from.
    struct Inputs {
        learnkit::RecordsVersion records;
        learnkit::Uuid student;
        std::string courseCode;
        std::optional<learnkit::Date> moment; // none: after every record
        std::optional<learnkit::Date> day;    // for figures of the student's day

        bool operator==(const Inputs&) const = default;
    };
    // The course figures computed ahead of their first use, on another thread: courseInsights() with
    // the same inputs waits for them rather than computing them again (none: the work stopped).
    struct ComingInsights {
        Inputs inputs;
        std::shared_future<std::optional<std::vector<learnkit::CourseInsight>>> insights;
    };
    static Inputs courseInsightsInputs(const learnkit::LearningStore& store, const learnkit::StudentIndex& index,
                                       const learnkit::StudentProfile& student, learnkit::Date now);
    void expectCourseInsights(ComingInsights coming) { coming_ = std::move(coming); }
    // Whether courseInsights() would answer without computing or waiting.
    bool courseInsightsAtHand(const learnkit::LearningStore& store, const learnkit::StudentIndex& index,
                              const learnkit::StudentProfile& student, learnkit::Date now) const;

    // A course trend computed elsewhere (off the main thread): its inputs, taken before, and keeping it.
    static Inputs trendInputs(const learnkit::LearningStore& store, const learnkit::StudentIndex& index,
                              const learnkit::StudentProfile& student, const std::string& courseCode, learnkit::Date now);
    const std::vector<learnkit::TrendPoint>* keptCourseTrend(const Inputs& inputs) const { return trend_.kept(inputs); }
    void keepCourseTrend(const Inputs& inputs, std::vector<learnkit::TrendPoint> trend) { trend_.keep(inputs, std::move(trend)); }

private:
    static Inputs inputs(const learnkit::LearningStore& store, const learnkit::StudentIndex& index,
                         const learnkit::StudentProfile& student, std::string courseCode, learnkit::Date moment, bool daily);

    FigureCache<Inputs, std::vector<learnkit::CourseInsight>> insights_;
    std::optional<ComingInsights> coming_;
    FigureCache<Inputs, std::optional<learnkit::CourseInsight>> insight_;
    FigureCache<Inputs, std::vector<learnkit::DailyCourseProgress>> progress_;
    FigureCache<Inputs, std::vector<learnkit::TrendPoint>> trend_;
    FigureCache<Inputs, learnkit::Date> latestGrading_;
};

} // namespace learnapp
