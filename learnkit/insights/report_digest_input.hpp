#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/records/study_time_span.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/followed_list.hpp"
#include "learnkit/support/record_changes.hpp"
#include "learnkit/support/sha256_stream.hpp"
#include "learnkit/support/uuid.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit::json {
class Writer;
}

// What a report's source digest is taken over: every record that can change the report's numbers.
// Only ever encoded (canonical form), never stored. Records are held by pointer: the attempts are
// the student's whole history up to the interval end.
namespace learnkit::ReportDigest {

struct MockInput {
    const PaperBlueprint* blueprint = nullptr;
    std::optional<Date> completedAt;
    bool abandoned = false;
    std::vector<std::string> selectedOptions;       // ascending
    std::vector<std::string> voidedSlots;           // ascending
    std::map<std::string, std::string> questionIDs; // slot id to question id
};

template <class V>
void fields(V& v, MockInput& m)
{
    v("blueprint", m.blueprint);
    v("completedAt", m.completedAt);
    v("abandoned", m.abandoned);
    v("selectedOptions", m.selectedOptions);
    v("voidedSlots", m.voidedSlots);
    v("questionIDs", m.questionIDs);
}

// A session as a digest reads it, from the record where it stands: its id and times, and of a mock
// what can change its score. Written as {id, startedAt, endedAt, lastSeenAt, mock: MockInput}; made
// into those values only while it is written, on the threads that encode.
struct SessionInput {
    const SessionRecord* record = nullptr;

    void writeJSON(json::Writer& w) const;
};

// An interval as its start and its length in seconds.
struct IntervalInput {
    Date start;
    double duration = 0;
};

template <class V>
void fields(V& v, IntervalInput& i)
{
    v("start", i.start);
    v("duration", i.duration);
}

struct Inputs {
    const StudentProfile* student = nullptr;
    std::vector<const Attempt*> attempts;    // by id string
    std::vector<std::string> goals;          // one per course summary, in summary order
    std::vector<SessionInput> sessions;      // store order
    std::vector<const StudyTimeSpan*> spans; // by id string
    IntervalInput interval;
    std::int64_t rules = StudyReport::currentRulesVersion;
};

template <class V>
void fields(V& v, Inputs& i)
{
    v("student", i.student);
    v("attempts", i.attempts);
    v("goals", i.goals);
    v("sessions", i.sessions);
    v("spans", i.spans);
    v("interval", i.interval);
    v("rules", i.rules);
}

// "<GOAL ID>:<course>:<Core|Extended|nothing>:<chapter ids ascending, comma-separated>"
std::string goalString(const StudyGoal& goal);

// What one digest leaves for the next over the same records: the hash's state every few answers of
// the list, and which answers changed since. The next digest hashes again only from the last kept
// state before the first answer that changed or moved (the records' changes tell which), encoding
// those answers again on several threads; no answer's bytes stay in memory between digests. One per
// caller; not for two threads at once.
class AnswerStates {
public:
    // The list the next digest's answers point into, and what changed in it since the last digest.
    // Another record (or one replaced since) starts afresh; answers from elsewhere are hashed each time.
    void follow(const std::vector<Attempt>& list, const RecordChanges& changes);
    std::size_t size() const { return places_.size(); }
    // Answers whose bytes the last digest had to encode and hash.
    std::size_t hashedByLastDigest() const { return hashedByLast_; }

    static constexpr std::size_t answersPerState = 256;

private:
    friend class AnswerListHashing;

    FollowedList<Attempt> places_;
    std::vector<std::uint32_t> order_; // places hashed by the last digest, in its order
    std::vector<Sha256Stream> states_; // states_[c]: after the first (c + 1) * answersPerState answers
    std::size_t hashedByLast_ = 0;
};

// What one digest leaves for the next over the same records: each session's bytes, kept while the
// session is unchanged (the records' changes tell which); the others are encoded again on several
// threads. A few megabytes for years of sessions. One per caller; not for two threads at once.
class SessionBytes {
public:
    // The list the next digest's sessions point into, and what changed in it since.
    void follow(const std::vector<SessionRecord>& list, const RecordChanges& changes);
    // Sessions the last digest (or encoding ahead) had to encode.
    std::size_t encodedByLast() const { return encodedByLast_; }

private:
    friend class SessionListEncoding;

    FollowedList<SessionRecord> places_;
    std::vector<std::string> bytes_; // by place, where unchanged
    std::size_t encodedByLast_ = 0;
};

// The canonical bytes of the input; cannot fail, whatever numbers the records hold.
std::string encoded(const Inputs& inputs);
// Lower-case hexadecimal SHA-256 of the encoded input: 64 characters. With `answers`, hashing goes
// on from the states kept there, and with `sessions` the sessions' bytes kept there are used (the
// same digest, without hashing unchanged answers or encoding unchanged sessions again).
std::string digest(const Inputs& inputs, AnswerStates* answers = nullptr, SessionBytes* sessions = nullptr);
// Does ahead, until `stop` is asked, what a later digest whose answers are `list` would do: keeps
// the hash's states over them, so that digest hashes only what differs. It may run on another
// thread while nothing else uses `answers` or changes the list they follow.
void hashAhead(AnswerStates& answers, std::vector<const Attempt*> list, std::stop_token stop);
// The same for the bytes of a later digest's sessions.
void encodeAhead(SessionBytes& sessions, const std::vector<SessionInput>& list, std::stop_token stop);

} // namespace learnkit::ReportDigest
