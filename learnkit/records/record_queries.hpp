#pragma once

#include "learnkit/records/evaluation.hpp"
#include "learnkit/records/learning_store.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Read-only questions about the records: pure functions of the store, for the application and its
// screens alike.
namespace learnkit::recordQueries {

// The student the records are shown for: the active one, else the first; none without students.
const StudentProfile* shownStudent(const LearningStore& records);

// The student's sessions in creation order; sessions without a student belong to the first student.
// They point into the records (a session can hold a whole paper: copying them all is costly).
std::vector<const SessionRecord*> sessionsOf(const LearningStore& records, const Uuid& studentID);
std::set<Uuid> sessionIDsOf(const LearningStore& records, const Uuid& studentID);
// The attempts of those sessions, in submission order.
std::vector<const Attempt*> attemptsOf(const LearningStore& records, const std::set<Uuid>& sessionIDs);

// Written answers still waiting for marks, and those the administrator can mark (marked ones stay).
bool isPending(const Attempt& attempt);
// Answered and graded, not voided: what the dashboard counts.
bool isGradedAnswer(const Attempt& attempt);
bool isReviewable(const Attempt& attempt);
std::vector<const Attempt*> pendingAnswers(std::vector<const Attempt*> attempts);
std::vector<const Attempt*> reviewableAnswers(std::vector<const Attempt*> attempts);

// Audit events of the given sessions and those of no session.
std::vector<AuditEvent> visibleAuditEvents(const LearningStore& records, const std::set<Uuid>& sessionIDs);
// The anomalies among those, counted in place.
std::int64_t anomalyCount(const LearningStore& records, const std::set<Uuid>& sessionIDs);
// Events of one kind recorded for the session (none: events of no session).
std::int64_t eventCount(const LearningStore& records, AuditKind kind, const std::optional<Uuid>& sessionID);
// Questions of the session voided by the administrator, and how many of them were never answered.
std::set<std::string> voidedQuestionIDs(const LearningStore& records, const std::optional<Uuid>& sessionID);
std::int64_t voidedUnansweredCount(const LearningStore& records, const std::optional<Uuid>& sessionID);

// The newest record of the session, when it is open or `openOnly` is false.
std::optional<std::size_t> lastSessionIndex(const LearningStore& records, const Uuid& sessionID, bool openOnly);

} // namespace learnkit::recordQueries
