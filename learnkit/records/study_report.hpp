#pragma once

#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/daily_course_progress.hpp"
#include "learnkit/records/practice_recommendation.hpp"
#include "learnkit/records/report_narrative.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/date_interval.hpp"
#include "learnkit/support/json_fields.hpp"
#include "learnkit/support/uuid.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

// The kind of span a report covers. The raw value is both the stored form and the label shown.
enum class ReportPeriod { day, week, month, custom };

template <>
struct json::EnumNames<ReportPeriod> {
    static constexpr std::array values{
        std::pair{ReportPeriod::day, std::string_view("日报")}, std::pair{ReportPeriod::week, std::string_view("周报")},
        std::pair{ReportPeriod::month, std::string_view("月报")}, std::pair{ReportPeriod::custom, std::string_view("日期范围")}};
};

inline constexpr std::array<ReportPeriod, 4> allReportPeriods{ReportPeriod::day, ReportPeriod::week, ReportPeriod::month,
                                                              ReportPeriod::custom};
inline std::string_view rawValue(ReportPeriod period) { return json::enumName(period); }
inline std::optional<ReportPeriod> reportPeriod(std::string_view raw) { return json::enumFromName<ReportPeriod>(raw); }

// A knowledge point whose mastery moved markedly over a report period.
struct PointProgress {
    std::string id; // coverage key
    std::string title;
    double before = 0;
    double after = 0;

    bool operator==(const PointProgress&) const = default;
};

template <class V>
void fields(V& v, PointProgress& p)
{
    v("id", p.id);
    v("title", p.title);
    v("before", p.before);
    v("after", p.after);
}

// One course goal's part of a report.
struct ReportCourseSummary {
    CourseInsight insight; // as of the end of the period
    std::int64_t submitted = 0;
    std::int64_t graded = 0;
    std::int64_t pending = 0;
    std::optional<double> rawPercentage; // absent while nothing of the course is graded
    std::int64_t newCoverage = 0;
    std::optional<std::vector<PointProgress>> progress;

    const std::string& id() const { return insight.goal.courseCode; }

    bool operator==(const ReportCourseSummary&) const = default;
};

template <class V>
void fields(V& v, ReportCourseSummary& s)
{
    v("insight", s.insight);
    v("submitted", s.submitted);
    v("graded", s.graded);
    v("pending", s.pending);
    v("rawPercentage", s.rawPercentage);
    v("newCoverage", s.newCoverage);
    v("progress", s.progress);
}

// A dated, versioned snapshot of one student's learning over one period. Only the three AI fields
// ever change after it is made.
struct StudyReport {
    static constexpr std::int64_t currentRulesVersion = 2;

    Uuid id;
    Uuid studentID;
    ReportPeriod period = ReportPeriod::day;
    Date start;
    Date end; // excluded
    std::string timeZoneID;
    Date generatedAt;
    std::int64_t version = 1;
    std::int64_t rulesVersion = currentRulesVersion;
    std::string sourceDigest;
    std::int64_t dailyTarget = 0;
    std::optional<std::vector<DailyCourseProgress>> dailyCourseProgress;
    std::int64_t weeklyDays = 0;
    std::int64_t learningDays = 0;
    std::int64_t submitted = 0;
    std::int64_t graded = 0;
    std::int64_t pending = 0;
    std::int64_t corrections = 0;
    std::int64_t voided = 0;
    double answerSeconds = 0;
    double reviewSeconds = 0;
    double waitingSeconds = 0;
    double pauseSeconds = 0;
    std::int64_t unmeasuredSessions = 0;
    std::vector<ReportCourseSummary> courses;
    std::vector<PracticeRecommendation> recommendations;
    std::string encouragement;
    std::optional<std::string> aiExplanation;
    std::optional<std::string> aiModel;
    std::optional<Date> aiExplainedAt;

    DateInterval interval() const { return {start, end}; }
    std::int64_t independentCount() const { return submitted - corrections; }
    // What an AI narrative may cite, stated with the report's numbers.
    std::vector<ReportFact> facts() const;

    bool operator==(const StudyReport&) const = default;
};

template <class V>
void fields(V& v, StudyReport& r)
{
    v("id", r.id);
    v("studentID", r.studentID);
    v("period", r.period);
    v("start", r.start);
    v("end", r.end);
    v("timeZoneID", r.timeZoneID);
    v("generatedAt", r.generatedAt);
    v("version", r.version);
    v("rulesVersion", r.rulesVersion);
    v("sourceDigest", r.sourceDigest);
    v("dailyTarget", r.dailyTarget);
    v("dailyCourseProgress", r.dailyCourseProgress);
    v("weeklyDays", r.weeklyDays);
    v("learningDays", r.learningDays);
    v("submitted", r.submitted);
    v("graded", r.graded);
    v("pending", r.pending);
    v("corrections", r.corrections);
    v("voided", r.voided);
    v("answerSeconds", r.answerSeconds);
    v("reviewSeconds", r.reviewSeconds);
    v("waitingSeconds", r.waitingSeconds);
    v("pauseSeconds", r.pauseSeconds);
    v("unmeasuredSessions", r.unmeasuredSessions);
    v("courses", r.courses);
    v("recommendations", r.recommendations);
    v("encouragement", r.encouragement);
    v("aiExplanation", r.aiExplanation);
    v("aiModel", r.aiModel);
    v("aiExplainedAt", r.aiExplainedAt);
}

} // namespace learnkit
