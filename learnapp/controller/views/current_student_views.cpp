/*
 * Answers the screens' questions about the current student by reading the records and the
 * selection afresh on each call; no result is kept here. Reads about the student start from
 * student(), find the records through the index and pass them to the evaluation or the record
 * queries. Reads about the session on screen start from the practice controller's session id
 * instead, which may be absent. Returned pointers lead to records held elsewhere, so they are good
 * only as long as those records stay in place.
 */
#include "learnapp/controller/views/current_student_views.hpp"

#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/insights/practice_records.hpp"
#include "learnkit/insights/student_records.hpp"
#include "learnkit/records/record_queries.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

const std::string emDash = "\u2014";

// The tier to filter practice records by. Without a current course, or with one that has no tiers,
// it is nullopt, although courseTier() would still return a value.
std::optional<CourseTier> practiceTier(const CourseSelectionController& selection)
{
    const auto* current = selection.course();
    if (current && current->tiered) return selection.courseTier();
    return std::nullopt;
}

} // namespace

CurrentStudentViews::CurrentStudentViews(const Sources& sources, QObject* parent) : QObject(parent), sources_(sources)
{
    // Signals are forwarded one for one, so an operation that makes two of these sources emit
    // leads to two changed(). The sources are held by reference and have to outlive this object.
    connect(&sources.records, &RecordsController::changed, this, &CurrentStudentViews::changed);
    connect(&sources.selection, &CourseSelectionController::changed, this, &CurrentStudentViews::changed);
    connect(&sources.practice, &PracticeSessionController::changed, this, &CurrentStudentViews::changed);
    connect(&sources.settings, &SettingsController::changed, this, &CurrentStudentViews::changed);
}

const LearningStore& CurrentStudentViews::store() const { return sources_.records.store(); }

const StudentIndex& CurrentStudentViews::index() const { return sources_.records.studentIndex(); }

Date CurrentStudentViews::now() const { return sources_.clock.now(); }

StudentProfile CurrentStudentViews::student() const { return StudentRecords::current(store(), now()); }

std::vector<const SessionRecord*> CurrentStudentViews::studentSessions() const { return index().sessions(store(), student().id); }

std::vector<const Attempt*> CurrentStudentViews::studentAttempts() const { return index().attempts(store(), student().id); }

std::optional<StudyGoal> CurrentStudentViews::currentGoal() const { return goalFor(sources_.selection.courseCode()); }

std::optional<StudyGoal> CurrentStudentViews::goalFor(const std::string& courseCode) const
{
    // The latest goal for the course, whenever it was set.
    const auto* goal = store().goal(student().id, courseCode, StudentRecords::distantFuture);
    if (!goal) return std::nullopt;
    return *goal;
}

std::vector<KnowledgePoint> CurrentStudentViews::knowledgePoints() const
{
    const auto& selection = sources_.selection;
    return KnowledgeCatalog::eligible(selection.courseCode(), selection.courseTier(), selection.selected());
}

// A session's result over its own chapters.
Evaluation CurrentStudentViews::evaluation(const SessionRecord& session) const
{
    return Evaluation::calculate(index().sessionAttempts(store(), session.id),
                                 std::set<std::string>(session.chapterIDs.begin(), session.chapterIDs.end()));
}

Evaluation CurrentStudentViews::lastEvaluation() const
{
    const auto sessions = studentSessions();
    if (sessions.empty()) return Evaluation::calculate(std::vector<const Attempt*>{}, sources_.selection.selected());
    // The empty case has returned above, which back() needs. The last entry is taken as the latest
    // session, so this relies on the order of studentSessions().
    return evaluation(*sessions.back());
}

// The mock paper's score when the session was one.
std::optional<double> CurrentStudentViews::lastScore() const
{
    const auto sessions = studentSessions();
    if (sessions.empty()) return std::nullopt;
    const auto& last = *sessions.back();
    // For a mock paper score() is returned as it is; the evaluation's percentage is used only for
    // sessions without one.
    if (last.mock) return last.mock->score(index().sessionAttempts(store(), last.id));
    return evaluation(last).percentage;
}

std::string CurrentStudentViews::lastScoreText() const { return shownGrade(lastScore(), 1); }

std::vector<const Attempt*> CurrentStudentViews::pendingAnswers() const
{
    return recordQueries::pendingAnswers(studentAttempts());
}

std::vector<const Attempt*> CurrentStudentViews::reviewableAnswers() const
{
    return recordQueries::reviewableAnswers(studentAttempts());
}

StudentIndex::Tally CurrentStudentViews::answerTally() const { return index().tally(student().id); }

std::vector<const Attempt*> CurrentStudentViews::sessionAttempts() const
{
    const auto& sessionID = sources_.practice.sessionID();
    if (!sessionID) return {};
    return index().sessionAttempts(store(), *sessionID);
}

std::string CurrentStudentViews::gradeText() const
{
    // Counts the chapters selected now, unlike evaluation(), so changing the selection during a
    // session can change this grade. It is shown without decimals, where lastScoreText() asks for
    // one.
    return shownGrade(Evaluation::calculate(sessionAttempts(), sources_.selection.selected()).percentage, 0);
}

std::optional<std::size_t> CurrentStudentViews::currentSessionIndex() const { return lastSessionIndex(false); }

std::optional<std::size_t> CurrentStudentViews::openSessionIndex() const { return lastSessionIndex(true); }

std::optional<std::size_t> CurrentStudentViews::lastSessionIndex(bool openOnly) const
{
    const auto& sessionID = sources_.practice.sessionID();
    if (!sessionID) return std::nullopt;
    return recordQueries::lastSessionIndex(store(), *sessionID, openOnly);
}

std::int64_t CurrentStudentViews::displayedQuestionNumber() const
{
    const auto& practice = sources_.practice;
    const auto& sessionID = practice.sessionID();
    const auto answered = sessionID ? static_cast<std::int64_t>(index().sessionAttemptCount(*sessionID)) : 0;
    // The question on screen counts as one more until it is submitted. With 3 attempts, 1 voided
    // question without an answer and an open question this gives 3 + 1 + 1 = 5; once the answer is
    // submitted and recorded as the fourth attempt, 4 + 1 + 0 = 5, so the number holds until the
    // next question.
    return answered + recordQueries::voidedUnansweredCount(store(), sessionID) + (practice.submitted() ? 0 : 1);
}

std::vector<AuditEvent> CurrentStudentViews::visibleAuditEvents() const
{
    const auto& records = store();
    // This list and anomalyCount() pass the same session ids to their queries, so that both speak
    // of the same sessions; a change to the ids here belongs there too.
    return recordQueries::visibleAuditEvents(records, recordQueries::sessionIDsOf(records, student().id));
}

std::int64_t CurrentStudentViews::anomalyCount() const
{
    const auto& records = store();
    return recordQueries::anomalyCount(records, recordQueries::sessionIDsOf(records, student().id));
}

std::int64_t CurrentStudentViews::focusWarningCount() const
{
    return recordQueries::eventCount(store(), AuditKind::focusLost, sources_.practice.sessionID());
}

std::set<std::string> CurrentStudentViews::voidedQuestionIDs() const
{
    return recordQueries::voidedQuestionIDs(store(), sources_.practice.sessionID());
}

std::vector<const Attempt*> CurrentStudentViews::practiceAttempts() const
{
    const auto& selection = sources_.selection;
    // Filters by course and tier but not by chapter, whereas practiceEvidence() also passes the
    // selected chapters.
    return PracticeRecords::attempts(studentAttempts(), selection.courseCode(), practiceTier(selection));
}

std::vector<PointEvidence> CurrentStudentViews::practiceEvidence() const
{
    const auto& selection = sources_.selection;
    return PracticeRecords::evidence(store(), student(), selection.courseCode(), practiceTier(selection), selection.selected(),
                                     now());
}

std::string CurrentStudentViews::shownGrade(std::optional<double> percentage, int decimals) const
{
    // Tests for a missing percentage, not for zero: a result of 0 still gets its label from the
    // grade scale.
    if (!percentage) return emDash;
    return sources_.settings.gradeScale().label(*percentage, sources_.settings.gradeStyle(), decimals);
}

} // namespace learnapp
