#pragma once

#include "learnkit/insights/course_mastery.hpp"
#include "learnkit/insights/report_digest_input.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/records/study_time_span.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/date_interval.hpp"
#include "learnkit/support/uuid.hpp"

#include <optional>
#include <stop_token>
#include <unordered_set>
#include <vector>

namespace learnkit {

struct LearningStore;

namespace LearningReports {

// A written or drawn answer still waiting for its marks.
inline bool awaitsMarks(const Attempt& a) { return a.responseText && !a.earnedPoints; }

// What the selections of one student share whatever their period: the answers dated up to a moment,
// the independent ones among them, the same answers in digest order and grouped, and the spans of
// the student's sessions. Pointers into the store.
struct ReportBasis {
    Date now;
    std::optional<Date> latest;                // the latest date of any answer of the student's
    std::vector<const Attempt*> answers;       // the student's, dated at or before now
    std::vector<const Attempt*> independent;   // of those, the first genuine per question, in (date, id) order
    std::vector<Uuid> independentIDs;          // their ids, sorted
    std::vector<const Attempt*> inDigestOrder; // the same answers by id
    LearningInsights::StudentAttempts grouped; // the same answers by course and session
    std::vector<const StudyTimeSpan*> spans;   // of the sessions carrying the student's id, any time
    std::vector<Uuid> measuredSessions;        // the sessions of those spans, sorted, each once

    // Whether the student's answers dated at or before `at` are these.
    bool holdsAt(Date at) const { return LearningInsights::seenAlikeAt(now, latest, at); }
    // Whether it holds every answer of the student's: none is dated after now.
    bool holdsEveryAnswer() const { return !latest || *latest <= now; }
};

// The student's report basis at `now`; none once `stop` is asked.
std::optional<ReportBasis> reportBasis(const LearningStore& store, const Uuid& studentID, Date now, std::stop_token stop = {});

// The records one report is built from, each list in the order it was filtered. Pointers into the store.
struct ReportSelection {
    DateInterval interval;
    Date now;
    Date reference;                            // the earlier of the last instant of the interval and now
    const ReportBasis* basis = nullptr;        // the student's answers at now, their spans
    std::vector<const Attempt*> periodAnswers; // of the basis' answers, dated in the interval
    std::vector<const Attempt*> submitted;     // of those, neither voided nor unanswered
    std::vector<const SessionRecord*> periodSessions;

    std::int64_t independentPeriodCount() const;
};

// `basis` is the student's report basis at `now` in this store (reportBasis), and outlives the selection.
ReportSelection select(const LearningStore& store, const StudentProfile& student, const DateInterval& interval, Date now,
                       const ReportBasis& basis);

// The student's goals in force at `reference` (a selection's), one per curriculum course that has
// one, in catalogue order.
std::vector<const StudyGoal*> reportGoals(const LearningStore& store, const Uuid& studentID, Date reference);

class ReportMemory;

// One summary per goal, in their order; with `memory`, from the goals' histories kept there when
// they still hold, and kept for the next.
std::vector<ReportCourseSummary> courseSummaries(const LearningStore& store, const StudentProfile& student,
                                                 const ReportSelection& selection, const std::vector<const StudyGoal*>& goals,
                                                 ReportMemory* memory = nullptr);

// Answers in the order a digest lists them: by id.
std::vector<const Attempt*> inDigestOrder(const std::vector<const Attempt*>& answers);

// The digest input over the same selection and goals.
ReportDigest::Inputs digestInputs(const LearningStore& store, const StudentProfile& student, const ReportSelection& selection,
                                  const std::vector<const StudyGoal*>& goals);

} // namespace LearningReports

} // namespace learnkit
