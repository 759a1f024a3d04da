// Read-only views over the records, computed afresh on every read.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/insights/student_records.hpp"
#include "learnkit/records/record_queries.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;
using namespace learnkit::recordQueries;

namespace {

const std::string emDash = "\u2014";

} // namespace

Date AppModel::now() const { return clock->now(); }

std::vector<Attempt> AppModel::sessionAttempts() const
{
    if (!practice_->sessionID()) return {};
    return attemptsOf(store(), {*practice_->sessionID()});
}

std::vector<const SessionRecord*> AppModel::studentSessions() const { return sessionsOf(store(), student().id); }

std::vector<Attempt> AppModel::studentAttempts() const { return attemptsOf(store(), sessionIDsOf(store(), student().id)); }

Evaluation AppModel::lastEvaluation() const
{
    const auto sessions = studentSessions();
    if (sessions.empty()) return Evaluation::calculate({}, selection_->selected());
    const auto& last = *sessions.back();
    return Evaluation::calculate(attemptsOf(store(), {last.id}),
                                 std::set<std::string>(last.chapterIDs.begin(), last.chapterIDs.end()));
}

std::optional<double> AppModel::lastScore() const
{
    const auto sessions = studentSessions();
    if (sessions.empty()) return std::nullopt;
    const auto& last = *sessions.back();
    if (last.mock) return last.mock->score(store().attempts, last.id);
    return lastEvaluation().percentage;
}

std::string AppModel::lastScoreText() const
{
    const auto score = lastScore();
    if (!score) return emDash;
    if (gradeStyle() == GradeStyle::letters) return gradeScale().letter(*score);
    return numbers::fixed(*score, 1);
}

std::string AppModel::gradeText() const
{
    const auto percentage = Evaluation::calculate(sessionAttempts(), selection_->selected()).percentage;
    if (!percentage) return emDash;
    if (gradeStyle() == GradeStyle::letters) return gradeScale().letter(*percentage);
    return numbers::fixed(*percentage, 0);
}

std::vector<Attempt> AppModel::pendingAnswers() const { return recordQueries::pendingAnswers(studentAttempts()); }

std::vector<Attempt> AppModel::reviewableAnswers() const { return recordQueries::reviewableAnswers(studentAttempts()); }

StudentProfile AppModel::student() const { return StudentRecords::current(store(), clock->now()); }

std::optional<StudyGoal> AppModel::currentGoal() const { return goalFor(selection_->courseCode()); }

std::optional<StudyGoal> AppModel::goalFor(const std::string& courseCode) const
{
    // The student's latest goal for the course, whenever it was set.
    const auto* goal = store().goal(student().id, courseCode, Date(std::numeric_limits<double>::max()));
    if (!goal) return std::nullopt;
    return *goal;
}

std::optional<std::size_t> AppModel::currentSessionIndex() const { return lastSessionIndex(false); }

std::optional<std::size_t> AppModel::openSessionIndex() const { return lastSessionIndex(true); }

std::optional<std::size_t> AppModel::lastSessionIndex(bool openOnly) const
{
    if (!practice_->sessionID()) return std::nullopt;
    return recordQueries::lastSessionIndex(store(), *practice_->sessionID(), openOnly);
}

std::vector<KnowledgePoint> AppModel::knowledgePoints() const
{
    return KnowledgeCatalog::eligible(selection_->courseCode(), selection_->courseTier(), selection_->selected());
}

bool AppModel::canManagePersonalProfile() const
{
    if (!storageHealthy() || cloudBusy() || !canBeginWork() || calibrating()) return false;
    const auto& sessions = store().sessions;
    return std::all_of(sessions.begin(), sessions.end(), [](const SessionRecord& s) { return s.endedAt.has_value(); });
}

} // namespace learnapp
