#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/audit_event.hpp"
#include "learnkit/records/calibration.hpp"
#include "learnkit/records/exam_paper.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/records/study_time_span.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/record_changes.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace learnkit {

// Every record of one data folder: one plain value, read whole and written whole ("learning.json").
// It enforces no rule across its lists; records refer to each other by id.
struct LearningStore {
    std::vector<SessionRecord> sessions; // in creation order
    std::vector<Attempt> attempts;       // in submission order
    std::vector<AuditEvent> auditEvents; // in recording order
    std::vector<ExamPaper> examPapers;
    std::vector<Question> questionArchive; // AI-written questions served in practice, one per id
    std::vector<CalibrationCase> calibrationCases;
    std::vector<CalibrationReport> calibrationReports;
    std::vector<StudentProfile> students;
    std::optional<Uuid> activeStudentID;
    std::vector<StudyGoal> studyGoals;
    std::vector<StudyTimeSpan> timeSpans;
    std::vector<StudyReport> reportSnapshots; // saved study reports, in saving order

    // What changed since a writer or cache last looked, by field name, told by whoever changes the
    // lists (the records component does for every change). Not part of the value: a copy starts afresh.
    RecordChanges changes;

    // The student's goal for the course in force at the date: the latest created not after it, the
    // first stored among equal creation times; none when no goal qualifies.
    const StudyGoal* goal(const Uuid& studentID, std::string_view courseCode, Date at) const;

    // Gives the records what the rest of the system relies on (a student, an active student, session
    // owners, complete daily targets, a goal per course) and says whether anything changed. Never fails
    // and never removes a record. A default student, when one is needed, gets the given time and zone,
    // else the current time and the machine's zone (read only then).
    bool bootstrapInsights(std::optional<Date> now = std::nullopt, std::optional<std::string> timeZoneID = std::nullopt);
};

namespace detail {

template <class V>
void auditFields(V& v, LearningStore& s)
{
    v("auditEvents", s.auditEvents, json::orDefault);
}

template <class V>
void calibrationFields(V& v, LearningStore& s)
{
    v("calibrationCases", s.calibrationCases, json::orDefault);
    v("calibrationReports", s.calibrationReports, json::orDefault);
}

} // namespace detail

// Written in declaration order. The document reader checks the keys in the order of older files
// (calibration before papers, audit after the archive), which decides the error a broken file reports.
// Lists other than sessions and attempts may be missing (older files) and then read as empty.
template <class V>
void fields(V& v, LearningStore& s)
{
    constexpr bool documentReader = std::is_same_v<V, json::FieldReader>;
    v("sessions", s.sessions);
    v("attempts", s.attempts);
    if constexpr (documentReader)
        detail::calibrationFields(v, s);
    else
        detail::auditFields(v, s);
    v("examPapers", s.examPapers, json::orDefault);
    v("questionArchive", s.questionArchive, json::orDefault);
    if constexpr (documentReader)
        detail::auditFields(v, s);
    else
        detail::calibrationFields(v, s);
    v("students", s.students, json::orDefault);
    v("activeStudentID", s.activeStudentID);
    v("studyGoals", s.studyGoals, json::orDefault);
    v("timeSpans", s.timeSpans, json::orDefault);
    v("reportSnapshots", s.reportSnapshots, json::orDefault);
}

// The records file. Reading throws json::Error and keeps nothing of a broken file; writing throws
// std::domain_error for a non-finite number.
LearningStore readLearningStore(std::string_view json);
std::string writeLearningStore(const LearningStore& store);
// The same, into a buffer whose capacity is kept between saves.
void writeLearningStore(const LearningStore& store, std::string& out);

} // namespace learnkit
