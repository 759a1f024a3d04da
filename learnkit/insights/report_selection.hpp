#pragma once

#include "learnkit/insights/report_digest_input.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/records/study_time_span.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/date_interval.hpp"
#include "learnkit/support/uuid.hpp"

#include <unordered_set>
#include <vector>

namespace learnkit {

struct LearningStore;

namespace LearningReports {

// A written or drawn answer still waiting for its marks.
inline bool awaitsMarks(const Attempt& a) { return a.responseText && !a.earnedPoints; }

// The records one report is built from, each list in the order it was filtered. Pointers into the store.
struct ReportSelection {
    DateInterval interval;
    Date now;
    Date reference;                                 // the earlier of the last instant of the interval and now
    std::vector<const Attempt*> studentAnswers;     // the student's, dated at or before now
    std::vector<const Attempt*> periodAnswers;      // of those, dated in the interval
    std::vector<const Attempt*> submitted;          // of those, neither voided nor unanswered
    std::vector<const Attempt*> independentAnswers; // of studentAnswers, the first genuine per question, in (date, id) order
    std::unordered_set<Uuid> studentSessionIDs;     // sessions carrying the student's id
    std::vector<const StudyTimeSpan*> studentSpans; // spans of those sessions, any time
    std::vector<const SessionRecord*> periodSessions;

    std::int64_t independentPeriodCount() const;
};

ReportSelection select(const LearningStore& store, const StudentProfile& student, const DateInterval& interval, Date now);

// One summary per curriculum course with a goal in force at the reference instant, catalogue order.
std::vector<ReportCourseSummary> courseSummaries(const LearningStore& store, const StudentProfile& student,
                                                 const ReportSelection& selection);

// Answers in the order a digest lists them: by id.
std::vector<const Attempt*> inDigestOrder(const std::vector<const Attempt*>& answers);

// The digest input over the same selection; the goals are those of the summaries.
ReportDigest::Inputs digestInputs(const LearningStore& store, const StudentProfile& student, const ReportSelection& selection,
                                  const std::vector<ReportCourseSummary>& courses);

} // namespace LearningReports

} // namespace learnkit
