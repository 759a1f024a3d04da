#include "learnkit/records/record_queries.hpp"

#include <algorithm>

namespace learnkit::recordQueries {

namespace {

bool ofSession(const AuditEvent& event, AuditKind kind, const std::optional<Uuid>& session)
{
    return event.kind == kind && event.sessionID == session;
}

bool isVisible(const AuditEvent& event, const std::set<Uuid>& sessionIDs)
{
    return !event.sessionID || sessionIDs.contains(*event.sessionID);
}

bool isWritten(const Attempt& attempt)
{
    const auto& snapshot = attempt.questionSnapshot;
    return snapshot && snapshot->response && snapshot->response->kind == ResponseKind::written;
}

template <class Wanted>
std::vector<const Attempt*> filtered(std::vector<const Attempt*> attempts, Wanted wanted)
{
    std::erase_if(attempts, [&](const Attempt* attempt) { return !wanted(*attempt); });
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

std::vector<const Attempt*> attemptsOf(const LearningStore& records, const std::set<Uuid>& sessionIDs)
{
    std::vector<const Attempt*> result;
    for (const auto& attempt : records.attempts)
        if (sessionIDs.contains(attempt.sessionID)) result.push_back(&attempt);
    return result;
}

bool isPending(const Attempt& a) { return !a.isVoided() && a.responseText && !a.earnedPoints; }

bool isGradedAnswer(const Attempt& a) { return !a.isVoided() && !a.isUnanswered() && a.isGraded(); }

bool isReviewable(const Attempt& a) { return isWritten(a) && !a.isVoided() && !a.isUnanswered(); }

std::vector<const Attempt*> pendingAnswers(std::vector<const Attempt*> attempts)
{
    return filtered(std::move(attempts), isPending);
}

std::vector<const Attempt*> reviewableAnswers(std::vector<const Attempt*> attempts)
{
    return filtered(std::move(attempts), isReviewable);
}

std::vector<AuditEvent> visibleAuditEvents(const LearningStore& records, const std::set<Uuid>& sessionIDs)
{
    std::vector<AuditEvent> visible;
    for (const auto& event : records.auditEvents)
        if (isVisible(event, sessionIDs)) visible.push_back(event);
    return visible;
}

std::int64_t anomalyCount(const LearningStore& records, const std::set<Uuid>& sessionIDs)
{
    const auto& events = records.auditEvents;
    return std::count_if(events.begin(), events.end(),
                         [&](const AuditEvent& event) { return isAnomaly(event.kind) && isVisible(event, sessionIDs); });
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

// Searching from the end finds the newest record first.
std::optional<std::size_t> lastSessionIndex(const LearningStore& records, const Uuid& sessionID, bool openOnly)
{
    const auto& sessions = records.sessions;
    for (auto i = sessions.size(); i-- > 0;)
        if (sessions[i].id == sessionID && !(openOnly && sessions[i].endedAt)) return i;
    return std::nullopt;
}

} // namespace learnkit::recordQueries
