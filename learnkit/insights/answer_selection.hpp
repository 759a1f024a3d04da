#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/uuid.hpp"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The one selection of stored answers every learning measure starts from. Lists hold pointers into
// the store (or into a KnownAnswers' own copies): a long records file is not copied per measure.
namespace learnkit {

struct LearningStore;

// The part of the store a measure reads: every record, or (reports) the store as it stood at a
// moment, without copying it. An empty test keeps everything.
struct RecordFilter {
    std::function<bool(const SessionRecord&)> session;
    std::function<bool(const Attempt&)> attempt;

    bool keeps(const SessionRecord& s) const { return !session || session(s); }
    bool keeps(const Attempt& a) const { return !attempt || attempt(a); }
};

// The attempts of the sessions that carry this student's id, in stored order (of the records the
// filter keeps: an attempt of a left-out session is left out too).
std::vector<const Attempt*> attempts(const LearningStore& store, const Uuid& studentID, const RecordFilter& filter = {});

// The attempt as its grade stood at `at`: a written answer marked later reads as it was then
// (an earlier revision, the state a revision replaced, a confident AI grade, or pending).
Attempt gradingKnown(const Attempt& attempt, Date at);

// A written answer whose grade changed after `at`; gradingKnown returns every other one unchanged.
bool gradedAfter(const Attempt& attempt, Date at);

// A goal's answers up to a moment, with their grades as known then, in stored order.
struct KnownAnswers {
    std::vector<const Attempt*> list;
    std::deque<Attempt> regraded; // the copies gradingKnown changed; `list` points into them

    KnownAnswers() = default;
    KnownAnswers(const KnownAnswers&) = delete; // `list` points into `regraded`
    KnownAnswers& operator=(const KnownAnswers&) = delete;
    KnownAnswers(KnownAnswers&&) = default;
    KnownAnswers& operator=(KnownAnswers&&) = default;
};

namespace LearningInsights {

// Per question, the first genuine answer in (date, id) order: not voided, not unanswered, not a
// correction. Later answers to the same question are repetitions. Result in that order.
std::vector<const Attempt*> independent(std::vector<const Attempt*> attempts);

// Whether the answer's question belongs to the goal's course, exam year, tier and chapters, or
// one of its rubric criteria names a knowledge point the goal aims at.
bool matches(const Attempt& attempt, const StudyGoal& goal);

// Whether what was taken of the records at `taken`, the latest date it compared with a moment being
// `latest`, is also what they give at `at`: the same moment, or nothing dated after either.
inline bool seenAlikeAt(Date taken, const std::optional<Date>& latest, Date at)
{
    return at == taken || !latest || (*latest <= taken && *latest <= at);
}

// The goal's student's attempts dated at or before `asOf` that match the goal, graded as known at `asOf`.
KnownAnswers knownAnswers(const LearningStore& store, const StudyGoal& goal, Date asOf, const RecordFilter& filter = {});
// The same from the student's attempts already selected (attempts(store, goal.studentID, filter)).
KnownAnswers knownAnswers(const std::vector<const Attempt*>& studentAttempts, const StudyGoal& goal, Date asOf);

} // namespace LearningInsights

} // namespace learnkit
