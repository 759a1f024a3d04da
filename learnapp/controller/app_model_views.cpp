// Read-only views over the records for the current student, the chosen course and the session on
// screen (CurrentStudentViews), computed afresh on every read.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/insights/student_records.hpp"

namespace learnapp {

using namespace learnkit;

// Each accessor below goes through here and so builds its own view object. Code that needs several
// answers, or one answer inside a loop, should keep the result instead of calling again.
CurrentStudentViews AppModel::views() const
{
    return CurrentStudentViews(
        {store(), records_->studentIndex(), *selection_, *practice_, *clock, settings_->gradeStyle(), settings_->gradeScale()});
}

Date AppModel::now() const { return clock->now(); }

std::vector<const Attempt*> AppModel::sessionAttempts() const { return views().sessionAttempts(); }

std::vector<const SessionRecord*> AppModel::studentSessions() const { return views().studentSessions(); }

// The list can include voided attempts, so a caller that must not count them filters with
// isVoided(), as configureAIProviderIfNeeded() does. It holds plain pointers rather than copies;
// use them at once and do not keep them across a change of the records.
std::vector<const Attempt*> AppModel::studentAttempts() const { return views().studentAttempts(); }

std::string AppModel::lastScoreText() const { return views().lastScoreText(); }

std::string AppModel::gradeText() const { return views().gradeText(); }

std::vector<const Attempt*> AppModel::pendingAnswers() const { return views().pendingAnswers(); }

std::vector<const Attempt*> AppModel::reviewableAnswers() const { return views().reviewableAnswers(); }

StudentIndex::Tally AppModel::answerTally() const { return views().answerTally(); }

StudentProfile AppModel::student() const { return views().student(); }

// openSession() stamps this goal's id on a new session record; with no goal the record is stored
// without one.
std::optional<StudyGoal> AppModel::currentGoal() const { return views().currentGoal(); }

std::optional<StudyGoal> AppModel::goalFor(const std::string& courseCode) const { return views().goalFor(courseCode); }

// An empty result means there is no such session, while index 0 is a valid answer, so test the
// optional and not the number.
std::optional<std::size_t> AppModel::currentSessionIndex() const { return views().currentSessionIndex(); }

std::optional<std::size_t> AppModel::openSessionIndex() const { return views().openSessionIndex(); }

std::vector<KnowledgePoint> AppModel::knowledgePoints() const { return views().knowledgePoints(); }

std::vector<AuditEvent> AppModel::visibleAuditEvents() const { return views().visibleAuditEvents(); }

std::int64_t AppModel::anomalyCount() const { return views().anomalyCount(); }

std::int64_t AppModel::focusWarningCount() const { return views().focusWarningCount(); }

std::set<std::string> AppModel::voidedQuestionIDs() const { return views().voidedQuestionIDs(); }

std::int64_t AppModel::displayedQuestionNumber() const { return views().displayedQuestionNumber(); }

bool AppModel::canManagePersonalProfile() const
{
    // The state flags are checked first and the stored sessions last. A session still open in the
    // records refuses the change even when nothing is running at the moment.
    if (!storageHealthy() || cloudBusy() || !canBeginWork() || calibrating()) return false;
    return !StudentRecords::anySessionOpen(store());
}

} // namespace learnapp
