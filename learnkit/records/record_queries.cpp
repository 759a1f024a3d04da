#include "learnkit/records/record_queries.hpp"

#include <algorithm>

namespace learnkit::recordQueries {

namespace {

bool ofSession(const AuditEvent& event, AuditKind kind, const std::optional<Uuid>& session)
{
    return event.kind == kind && event.sessionID == session;
}

bool isWritten(const Attempt& attempt)
{
    const auto& snapshot = attempt.questionSnapshot;
    return snapshot && snapshot->response && snapshot->response->kind == ResponseKind::written;
}

template <class Wanted>
std::vector<Attempt> filtered(std::vector<Attempt> attempts, Wanted wanted)
{
    std::erase_if(attempts, [&](const Attempt& attempt) { return !wanted(attempt); });
    return attempts;
}

} // namespace

const StudentProfile* shownStudent(const LearningStore& records)
{
    for (const auto& profile : records.students)
        if (profile.id == records.activeStudentID) return &profile;
    return records.students.empty() ? nullptr : &records.students.front();
}

std::vector<const SessionRecord*> sessionsOf(const LearningStore& records, const Uuid& studentID)
{
    const auto firstStudent = records.students.empty() ? std::optional<Uuid>() : records.students.front().id;
    std::vector<const SessionRecord*> result;
    for (const auto& session : records.sessions) {
        const auto owner = session.studentID ? session.studentID : firstStudent;
        if (owner == studentID) result.push_back(&session);
    }
    return result;
}

std::set<Uuid> sessionIDsOf(const LearningStore& records, const Uuid& studentID)
{
    const auto firstStudent = records.students.empty() ? std::optional<Uuid>() : records.students.front().id;
    std::set<Uuid> ids;
    for (const auto& session : records.sessions) {
        const auto owner = session.studentID ? session.studentID : firstStudent;
        if (owner == studentID) ids.insert(session.id);
    }
    return ids;
}

std::vector<Attempt> attemptsOf(const LearningStore& records, const std::set<Uuid>& sessionIDs)
{
    std::vector<Attempt> result;
    for (const auto& attempt : records.attempts)
        if (sessionIDs.contains(attempt.sessionID)) result.push_back(attempt);
    return result;
}

std::vector<Attempt> pendingAnswers(std::vector<Attempt> attempts)
{
    return filtered(std::move(attempts), [](const Attempt& a) { return !a.isVoided() && a.responseText && !a.earnedPoints; });
}

std::vector<Attempt> reviewableAnswers(std::vector<Attempt> attempts)
{
    return filtered(std::move(attempts), [](const Attempt& a) { return isWritten(a) && !a.isVoided() && !a.isUnanswered(); });
}

std::vector<AuditEvent> visibleAuditEvents(const LearningStore& records, const std::set<Uuid>& sessionIDs)
{
    std::vector<AuditEvent> visible;
    for (const auto& event : records.auditEvents)
        if (!event.sessionID || sessionIDs.contains(*event.sessionID)) visible.push_back(event);
    return visible;
}

std::int64_t anomalyCount(const std::vector<AuditEvent>& events)
{
    return std::count_if(events.begin(), events.end(), [](const AuditEvent& event) { return isAnomaly(event.kind); });
}

std::int64_t eventCount(const LearningStore& records, AuditKind kind, const std::optional<Uuid>& sessionID)
{
    const auto& events = records.auditEvents;
    return std::count_if(events.begin(), events.end(),
                         [&](const AuditEvent& event) { return ofSession(event, kind, sessionID); });
}

std::set<std::string> voidedQuestionIDs(const LearningStore& records, const std::optional<Uuid>& sessionID)
{
    std::set<std::string> ids;
    for (const auto& event : records.auditEvents)
        if (ofSession(event, AuditKind::questionVoided, sessionID) && event.questionID) ids.insert(*event.questionID);
    return ids;
}

std::int64_t voidedUnansweredCount(const LearningStore& records, const std::optional<Uuid>& sessionID)
{
    const auto& events = records.auditEvents;
    return std::count_if(events.begin(), events.end(), [&](const AuditEvent& event) {
        return ofSession(event, AuditKind::questionVoided, sessionID) && !event.attemptID;
    });
}

std::int64_t questionsBehind(const LearningStore& records, const std::optional<Uuid>& sessionID)
{
    const auto& attempts = records.attempts;
    const auto answered
        = std::count_if(attempts.begin(), attempts.end(), [&](const Attempt& attempt) { return attempt.sessionID == sessionID; });
    return answered + voidedUnansweredCount(records, sessionID);
}

Evaluation sessionEvaluation(const LearningStore& records, const SessionRecord& session)
{
    return Evaluation::calculate(attemptsOf(records, {session.id}),
                                 std::set<std::string>(session.chapterIDs.begin(), session.chapterIDs.end()));
}

std::optional<double> sessionScore(const LearningStore& records, const SessionRecord& session)
{
    if (session.mock) return session.mock->score(records.attempts, session.id);
    return sessionEvaluation(records, session).percentage;
}

// Searching from the end finds the newest record first.
std::optional<std::size_t> lastSessionIndex(const LearningStore& records, const Uuid& sessionID, bool openOnly)
{
    const auto& sessions = records.sessions;
    for (auto i = sessions.size(); i-- > 0;)
        if (sessions[i].id == sessionID && !(openOnly && sessions[i].endedAt)) return i;
    return std::nullopt;
}

} // namespace learnkit::recordQueries
