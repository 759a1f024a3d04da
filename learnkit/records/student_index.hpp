#pragma once

#include "learnkit/records/learning_store.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace learnkit {

// Which sessions and attempts belong to each student, and to each session, kept current from the
// records' change stamps: follow() after appended records costs what was appended; a list
// replaced, shortened or a record moved to another owner rebuilds it. Answers point into the
// store and hold until it changes; everything here equals the plain scan of the store
// (recordQueries::sessionsOf, sessionIDsOf and attemptsOf).
class StudentIndex {
public:
    // A student's answers counted by what the screens show of them.
    struct Tally {
        std::int64_t graded = 0;        // answered and graded, not voided
        std::int64_t pending = 0;       // written, still waiting for marks
        std::int64_t reviewable = 0;    // written answers the administrator can mark
        std::int64_t markingFailed = 0; // pending ones whose automatic marking failed

        bool operator==(const Tally&) const = default;
    };

    // Brings the index up to the store's latest change.
    void follow(const LearningStore& store);

    // In stored order. A session without a student belongs to the first student.
    std::vector<const SessionRecord*> sessions(const LearningStore& store, const Uuid& studentID) const;
    std::vector<const Attempt*> attempts(const LearningStore& store, const Uuid& studentID) const;
    // Of those, the attempts of sessions that carry the student's id, as a pass over the whole store
    // selects them: those of sessions without a student are left out.
    std::vector<const Attempt*> attemptsCarryingID(const LearningStore& store, const Uuid& studentID) const;
    std::size_t attemptCount(const Uuid& studentID) const;
    Tally tally(const Uuid& studentID) const;
    // The attempts of the session, in submission order.
    std::vector<const Attempt*> sessionAttempts(const LearningStore& store, const Uuid& sessionID) const;
    std::size_t sessionAttemptCount(const Uuid& sessionID) const;

    // No session or attempt speaks of a moment after this one (started, completed, answered,
    // graded); none without records. A figure that cuts records off at a moment not before it
    // keeps every one of them.
    std::optional<Date> latestMoment() const { return latest_; }

    // How often the index was built from scratch; for tests of what follows incrementally.
    std::size_t rebuilds() const { return rebuilds_; }

private:
    struct Student {
        std::vector<std::uint32_t> sessions;
        std::vector<std::uint32_t> attempts;
        Tally tally;
    };
    struct SessionKey {
        Uuid id;
        std::optional<Uuid> owner;
        bool operator==(const SessionKey&) const = default;
    };

    void rebuild(const LearningStore& store);
    bool followSessions(const LearningStore& store, const RecordChanges::Field* changes);
    bool followAttempts(const LearningStore& store, const RecordChanges::Field* changes);
    bool addSession(const LearningStore& store, std::size_t index);
    void addAttempt(const LearningStore& store, std::size_t index);
    void count(const std::vector<Uuid>& owners, std::uint8_t flags, int sign);
    void noteMoment(Date moment);
    void noteMoments(const SessionRecord& session);
    void noteMoments(const Attempt& attempt);
    const Student* student(const Uuid& id) const;

    RecordChanges::Mark seen_;
    std::optional<Uuid> firstStudent_;
    std::vector<SessionKey> sessionKeys_;                                    // per stored session
    std::vector<Uuid> attemptSessions_;                                      // per stored attempt
    std::vector<std::uint8_t> attemptFlags_;                                 // per stored attempt: what it counts in a Tally
    std::unordered_map<Uuid, std::vector<Uuid>> ownersBySession_;            // session id -> students
    std::unordered_map<Uuid, std::vector<std::uint32_t>> attemptsBySession_; // including orphans
    std::unordered_map<Uuid, Student> students_;
    std::optional<Date> latest_; // only grows until a rebuild: a bound, not always the latest itself
    std::size_t rebuilds_ = 0;
};

} // namespace learnkit
