#include "learnkit/records/student_index.hpp"

#include "learnkit/records/record_queries.hpp"

#include <algorithm>
#include <unordered_set>

namespace learnkit {

namespace {

enum Flag : std::uint8_t { graded = 1, pending = 2, reviewable = 4, markingFailed = 8 };

std::uint8_t flagsOf(const Attempt& a)
{
    std::uint8_t flags = 0;
    if (recordQueries::isGradedAnswer(a)) flags |= graded;
    if (recordQueries::isPending(a)) flags |= pending;
    if (recordQueries::isPending(a) && a.gradingStatus == GradingStatus::serviceFailed) flags |= markingFailed;
    if (recordQueries::isReviewable(a)) flags |= reviewable;
    return flags;
}

std::optional<Uuid> firstStudentOf(const LearningStore& store)
{
    if (store.students.empty()) return std::nullopt;
    return store.students.front().id;
}

// Whether the field changed after `stamp` at all.
bool changedAfter(const RecordChanges::Field* field, RecordChanges::Stamp stamp) { return field && field->latest > stamp; }

template <class T>
std::vector<const T*> pointers(const std::vector<T>& list, const std::vector<std::uint32_t>& indices)
{
    std::vector<const T*> result;
    result.reserve(indices.size());
    for (const auto index : indices) result.push_back(&list[index]);
    return result;
}

} // namespace

void StudentIndex::follow(const LearningStore& store)
{
    const auto mark = store.changes.mark();
    // An append rolled back leaves no stamp: the lengths tell.
    if (mark.identity == seen_.identity && mark.stamp == seen_.stamp && store.sessions.size() == sessionKeys_.size()
        && store.attempts.size() == attemptSessions_.size())
        return;
    const auto* sessions = store.changes.field("sessions");
    const auto* attempts = store.changes.field("attempts");
    const bool followable = mark.identity == seen_.identity && firstStudentOf(store) == firstStudent_
                            && !(sessions && sessions->whole > seen_.stamp) && !(attempts && attempts->whole > seen_.stamp)
                            && store.sessions.size() >= sessionKeys_.size() && store.attempts.size() >= attemptSessions_.size();
    // Sessions first: new attempts look up their session's owners.
    if (!followable || !followSessions(store, sessions) || !followAttempts(store, attempts)) rebuild(store);
    seen_ = mark;
}

bool StudentIndex::followSessions(const LearningStore& store, const RecordChanges::Field* changes)
{
    if (!changedAfter(changes, seen_.stamp) && store.sessions.size() == sessionKeys_.size()) return true;
    const auto known = sessionKeys_.size();
    const bool followed = !changes || changes->forEachChanged(seen_.stamp, known, [&](std::size_t i) {
        const auto& session = store.sessions[i];
        // Changed in place: fine as long as it is still the same session of the same student.
        if (!(sessionKeys_[i] == SessionKey{session.id, session.studentID ? session.studentID : firstStudent_})) return false;
        noteMoments(session);
        return true;
    });
    if (!followed) return false;
    for (auto i = known; i < store.sessions.size(); ++i)
        if (!addSession(store, i)) return false;
    return true;
}

bool StudentIndex::followAttempts(const LearningStore& store, const RecordChanges::Field* changes)
{
    if (!changedAfter(changes, seen_.stamp) && store.attempts.size() == attemptSessions_.size()) return true;
    const auto known = attemptSessions_.size();
    const bool followed = !changes || changes->forEachChanged(seen_.stamp, known, [&](std::size_t i) {
        const auto& attempt = store.attempts[i];
        if (attempt.sessionID != attemptSessions_[i]) return false; // moved to another session
        noteMoments(attempt);
        const auto owners = ownersBySession_.find(attempt.sessionID);
        if (owners == ownersBySession_.end()) return true;
        count(owners->second, attemptFlags_[i], -1);
        attemptFlags_[i] = flagsOf(attempt);
        count(owners->second, attemptFlags_[i], +1);
        return true;
    });
    if (!followed) return false;
    for (auto i = known; i < store.attempts.size(); ++i) addAttempt(store, i);
    return true;
}

void StudentIndex::rebuild(const LearningStore& store)
{
    ++rebuilds_;
    firstStudent_ = firstStudentOf(store);
    sessionKeys_.clear();
    attemptSessions_.clear();
    attemptFlags_.clear();
    ownersBySession_.clear();
    attemptsBySession_.clear();
    students_.clear();
    latest_.reset();
    sessionKeys_.reserve(store.sessions.size());
    attemptSessions_.reserve(store.attempts.size());
    attemptFlags_.reserve(store.attempts.size());
    for (std::size_t i = 0; i < store.sessions.size(); ++i) addSession(store, i);
    for (std::size_t i = 0; i < store.attempts.size(); ++i) addAttempt(store, i);
}

// False when the session gives attempts already stored a new owner: the index cannot follow that.
bool StudentIndex::addSession(const LearningStore& store, std::size_t index)
{
    const auto& session = store.sessions[index];
    const auto owner = session.studentID ? session.studentID : firstStudent_;
    sessionKeys_.push_back({session.id, owner});
    noteMoments(session);
    if (!owner) return true; // nobody's: no students at all
    auto& owners = ownersBySession_[session.id];
    if (std::find(owners.begin(), owners.end(), *owner) == owners.end()) {
        const auto earlier = attemptsBySession_.find(session.id);
        if (earlier != attemptsBySession_.end() && !earlier->second.empty()) return false;
        owners.push_back(*owner);
    }
    students_[*owner].sessions.push_back(static_cast<std::uint32_t>(index));
    return true;
}

void StudentIndex::addAttempt(const LearningStore& store, std::size_t index)
{
    const auto& attempt = store.attempts[index];
    const auto position = static_cast<std::uint32_t>(index);
    attemptSessions_.push_back(attempt.sessionID);
    noteMoments(attempt);
    attemptFlags_.push_back(flagsOf(attempt));
    attemptsBySession_[attempt.sessionID].push_back(position);
    const auto owners = ownersBySession_.find(attempt.sessionID);
    if (owners == ownersBySession_.end()) return;
    for (const auto& owner : owners->second) students_[owner].attempts.push_back(position);
    count(owners->second, attemptFlags_.back(), +1);
}

void StudentIndex::count(const std::vector<Uuid>& owners, std::uint8_t flags, int sign)
{
    for (const auto& owner : owners) {
        auto& tally = students_[owner].tally;
        if (flags & graded) tally.graded += sign;
        if (flags & pending) tally.pending += sign;
        if (flags & reviewable) tally.reviewable += sign;
        if (flags & markingFailed) tally.markingFailed += sign;
    }
}

void StudentIndex::noteMoment(Date moment)
{
    if (!latest_ || *latest_ < moment) latest_ = moment;
}

void StudentIndex::noteMoments(const SessionRecord& session)
{
    noteMoment(session.startedAt);
    if (session.mock && session.mock->completedAt) noteMoment(*session.mock->completedAt);
}

void StudentIndex::noteMoments(const Attempt& attempt)
{
    noteMoment(attempt.date);
    if (attempt.gradedAt) noteMoment(*attempt.gradedAt);
}

const StudentIndex::Student* StudentIndex::student(const Uuid& id) const
{
    const auto found = students_.find(id);
    return found == students_.end() ? nullptr : &found->second;
}

std::vector<const SessionRecord*> StudentIndex::sessions(const LearningStore& store, const Uuid& studentID) const
{
    const auto* s = student(studentID);
    return s ? pointers(store.sessions, s->sessions) : std::vector<const SessionRecord*>{};
}

std::vector<const Attempt*> StudentIndex::attempts(const LearningStore& store, const Uuid& studentID) const
{
    const auto* s = student(studentID);
    return s ? pointers(store.attempts, s->attempts) : std::vector<const Attempt*>{};
}

std::vector<const Attempt*> StudentIndex::attemptsCarryingID(const LearningStore& store, const Uuid& studentID) const
{
    auto result = attempts(store, studentID);
    std::unordered_set<Uuid> withoutStudent;
    std::unordered_set<Uuid> carrying;
    for (const auto* session : sessions(store, studentID)) (session->studentID ? carrying : withoutStudent).insert(session->id);
    std::erase_if(withoutStudent, [&](const Uuid& id) { return carrying.contains(id); });
    if (!withoutStudent.empty())
        std::erase_if(result, [&](const Attempt* attempt) { return withoutStudent.contains(attempt->sessionID); });
    return result;
}

std::size_t StudentIndex::attemptCount(const Uuid& studentID) const
{
    const auto* s = student(studentID);
    return s ? s->attempts.size() : 0;
}

StudentIndex::Tally StudentIndex::tally(const Uuid& studentID) const
{
    const auto* s = student(studentID);
    return s ? s->tally : Tally{};
}

std::vector<const Attempt*> StudentIndex::sessionAttempts(const LearningStore& store, const Uuid& sessionID) const
{
    const auto found = attemptsBySession_.find(sessionID);
    return found == attemptsBySession_.end() ? std::vector<const Attempt*>{} : pointers(store.attempts, found->second);
}

std::size_t StudentIndex::sessionAttemptCount(const Uuid& sessionID) const
{
    const auto found = attemptsBySession_.find(sessionID);
    return found == attemptsBySession_.end() ? 0 : found->second.size();
}

} // namespace learnkit
