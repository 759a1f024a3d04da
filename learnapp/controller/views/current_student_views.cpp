#include "learnapp/controller/views/current_student_views.hpp"

#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/insights/student_records.hpp"
#include "learnkit/records/record_queries.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

const std::string emDash = "\u2014";

} // namespace

Date CurrentStudentViews::now() const { return sources_.clock.now(); }

StudentProfile CurrentStudentViews::student() const { return StudentRecords::current(sources_.records, now()); }

std::vector<const SessionRecord*> CurrentStudentViews::studentSessions() const
{
    return recordQueries::sessionsOf(sources_.records, student().id);
}

std::vector<Attempt> CurrentStudentViews::studentAttempts() const
{
    const auto& records = sources_.records;
    return recordQueries::attemptsOf(records, recordQueries::sessionIDsOf(records, student().id));
}

std::optional<StudyGoal> CurrentStudentViews::currentGoal() const { return goalFor(sources_.selection.courseCode()); }

std::optional<StudyGoal> CurrentStudentViews::goalFor(const std::string& courseCode) const
{
    // The latest goal for the course, whenever it was set.
    const auto* goal = sources_.records.goal(student().id, courseCode, StudentRecords::distantFuture);
    if (!goal) return std::nullopt;
    return *goal;
}

std::vector<KnowledgePoint> CurrentStudentViews::knowledgePoints() const
{
    const auto& selection = sources_.selection;
    return KnowledgeCatalog::eligible(selection.courseCode(), selection.courseTier(), selection.selected());
}

Evaluation CurrentStudentViews::lastEvaluation() const
{
    const auto sessions = studentSessions();
    if (sessions.empty()) return Evaluation::calculate({}, sources_.selection.selected());
    return recordQueries::sessionEvaluation(sources_.records, *sessions.back());
}

std::optional<double> CurrentStudentViews::lastScore() const
{
    const auto sessions = studentSessions();
    if (sessions.empty()) return std::nullopt;
    return recordQueries::sessionScore(sources_.records, *sessions.back());
}

std::string CurrentStudentViews::lastScoreText() const { return shownGrade(lastScore(), 1); }

std::vector<Attempt> CurrentStudentViews::pendingAnswers() const { return recordQueries::pendingAnswers(studentAttempts()); }

std::vector<Attempt> CurrentStudentViews::reviewableAnswers() const
{
    return recordQueries::reviewableAnswers(studentAttempts());
}

std::vector<Attempt> CurrentStudentViews::sessionAttempts() const
{
    const auto& sessionID = sources_.practice.sessionID();
    if (!sessionID) return {};
    return recordQueries::attemptsOf(sources_.records, {*sessionID});
}

std::string CurrentStudentViews::gradeText() const
{
    return shownGrade(Evaluation::calculate(sessionAttempts(), sources_.selection.selected()).percentage, 0);
}

std::optional<std::size_t> CurrentStudentViews::currentSessionIndex() const { return lastSessionIndex(false); }

std::optional<std::size_t> CurrentStudentViews::openSessionIndex() const { return lastSessionIndex(true); }

std::optional<std::size_t> CurrentStudentViews::lastSessionIndex(bool openOnly) const
{
    const auto& sessionID = sources_.practice.sessionID();
    if (!sessionID) return std::nullopt;
    return recordQueries::lastSessionIndex(sources_.records, *sessionID, openOnly);
}

std::int64_t CurrentStudentViews::displayedQuestionNumber() const
{
    const auto& practice = sources_.practice;
    return recordQueries::questionsBehind(sources_.records, practice.sessionID()) + (practice.submitted() ? 0 : 1);
}

std::vector<AuditEvent> CurrentStudentViews::visibleAuditEvents() const
{
    const auto& records = sources_.records;
    return recordQueries::visibleAuditEvents(records, recordQueries::sessionIDsOf(records, student().id));
}

std::int64_t CurrentStudentViews::anomalyCount() const { return recordQueries::anomalyCount(visibleAuditEvents()); }

std::int64_t CurrentStudentViews::focusWarningCount() const
{
    return recordQueries::eventCount(sources_.records, AuditKind::focusLost, sources_.practice.sessionID());
}

std::set<std::string> CurrentStudentViews::voidedQuestionIDs() const
{
    return recordQueries::voidedQuestionIDs(sources_.records, sources_.practice.sessionID());
}

std::string CurrentStudentViews::shownGrade(std::optional<double> percentage, int decimals) const
{
    if (!percentage) return emDash;
    return sources_.gradeScale.label(*percentage, sources_.gradeStyle, decimals);
}

} // namespace learnapp
