/*
 * Narrows stored answers to the ones a learning measure may use, working throughout on pointers
 * into the store. Attempts are picked by the student's sessions, then knownAnswers drops those
 * after the moment or outside the goal and replaces written answers graded later with copies whose
 * grade is rewound. Choosing the first genuine answer per question is a separate step that callers
 * run on that list. The store must stay unchanged while the lists are in use, since they own only
 * the rewound copies.
 */
#include "learnkit/insights/answer_selection.hpp"

#include "learnkit/insights/stored_words.hpp"
#include "learnkit/records/learning_store.hpp"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

namespace learnkit {

namespace {

// The bound is inclusive: an AI grade at 0.85 counts as known, one at 0.84 leaves the answer
// pending.
constexpr double knownConfidence = 0.85;

bool isWritten(const Attempt& attempt)
{
    const auto& snapshot = attempt.questionSnapshot;
    return snapshot && snapshot->response && snapshot->response->kind == ResponseKind::written;
}

// Replaces the five grade fields together, so a copy never mixes marks from one grading with the
// date, criteria or status of another.
void setGrade(Attempt& attempt, std::optional<double> marks, std::optional<Date> gradedAt,
              Shared<std::vector<CriterionAward>> criteria, std::string_view status)
{
    // Full marks only: 4 of 4 is correct, while 3 of 4 or no marks at all is not.
    attempt.correct = marks && *marks == attempt.points;
    attempt.earnedPoints = marks;
    attempt.gradedAt = gradedAt;
    attempt.criterionMarks = std::move(criteria);
    attempt.gradingStatus = std::string(status);
}

// The latest revision dated at or before `at`, the first stored among equal dates.
const GradeRevision* latestBy(const std::vector<GradeRevision>& revisions, Date at)
{
    const GradeRevision* latest = nullptr;
    for (const auto& revision : revisions)
        if (revision.date <= at && (!latest || revision.date > latest->date)) latest = &revision;
    return latest;
}

// The earliest revision, the first stored among equal dates.
const GradeRevision& earliest(const std::vector<GradeRevision>& revisions)
{
    // Needs a non-empty list, because the result of min_element is dereferenced; gradingKnown
    // checks this first.
    return *std::min_element(revisions.begin(), revisions.end(),
                             [](const GradeRevision& a, const GradeRevision& b) { return a.date < b.date; });
}

// Decides goal membership; the goal's target keys are looked up once, and only when a chapter
// outside the goal makes them necessary.
class GoalMatcher {
public:
    explicit GoalMatcher(const StudyGoal& goal) : goal_(goal) {}

    bool operator()(const Attempt& attempt)
    {
        const auto& snapshot = attempt.questionSnapshot;
        if (!snapshot || !snapshot->context) return false;
        const auto& context = *snapshot->context;
        if (context.courseCode != goal_.courseCode || context.examYear != goal_.examYear) return false;
        if (context.tier != goal_.tier) return false;
        // The cheap chapter test comes first; only a generated question outside the goal's
        // chapters goes on to the rubric.
        if (goal_.chapterIDs.contains(attempt.chapterID)) return true;
        if (!snapshot->generated) return false;
        for (const auto& criterion : snapshot->generated->rubric) {
            // A criterion that has a knowledge list is judged by that list alone, even an empty
            // one; the objective is a fallback for the first-language English course.
            if (criterion.knowledgeIDs) {
                for (const auto& key : *criterion.knowledgeIDs)
                    if (targetKeys().contains(key)) return true;
            } else if (goal_.courseCode == words::firstLanguageEnglish
                       && targetKeys().contains(words::objectiveKey(criterion.objective))) {
                return true;
            }
        }
        return false;
    }

private:
    const std::set<std::string>& targetKeys()
    {
        // The optional tells "not built yet" from "built but empty", so a goal without targets is
        // not looked up again.
        if (!keys_) {
            keys_.emplace();
            for (const auto& target : goal_.targets()) keys_->insert(target.coverageKey());
        }
        return *keys_;
    }

    // Held by reference: the goal must outlive the matcher and keep its targets, as the cached
    // keys are not refreshed.
    const StudyGoal& goal_;
    std::optional<std::set<std::string>> keys_;
};

} // namespace

std::vector<const Attempt*> attempts(const LearningStore& store, const Uuid& studentID, const RecordFilter& filter)
{
    std::unordered_set<Uuid> sessions;
    for (const auto& session : store.sessions)
        if (session.studentID == studentID && filter.keeps(session)) sessions.insert(session.id);
    std::vector<const Attempt*> result;
    // A session's answers come one after another: its membership is looked up once per run of them.
    const Uuid* session = nullptr;
    bool students = false;
    for (const auto& attempt : store.attempts) {
        // For answers of sessions A, A, B, A the set is asked three times; scattered answers cost
        // more lookups but give the same result.
        if (!session || attempt.sessionID != *session) {
            session = &attempt.sessionID;
            students = sessions.contains(*session);
        }
        if (students && filter.keeps(attempt)) result.push_back(&attempt);
    }
    return result;
}

bool gradedAfter(const Attempt& attempt, Date at) { return isWritten(attempt) && attempt.gradedAt && *attempt.gradedAt > at; }

// Tries sources in order of authority: the latest revision by then, the state before the first
// revision, a confident AI grade, then pending. The stored attempt is never changed.
Attempt gradingKnown(const Attempt& attempt, Date at)
{
    if (!gradedAfter(attempt, at)) return attempt;
    auto copy = attempt;
    if (attempt.gradeRevisions && !attempt.gradeRevisions->empty()) {
        const auto& revisions = *attempt.gradeRevisions;
        if (const auto* revision = latestBy(revisions, at)) {
            setGrade(copy, revision->newMarks, revision->date, revision->newCriteria, GradingStatus::humanReviewed);
            return copy;
        }
        // Every revision is later than the moment here, so only the state the first one replaced
        // can apply. With revisions on days 10 and 20 and a previous grade of day 3, day 5 reads
        // the grade of day 3.
        const auto& first = earliest(revisions);
        if (first.previousDate && *first.previousDate <= at && first.previousMarks) {
            setGrade(copy, first.previousMarks, first.previousDate, first.previousCriteria,
                     first.previousStatus.value_or(std::string(GradingStatus::humanReviewed)));
            return copy;
        }
    }
    const auto& grade = attempt.aiGrade;
    if (grade && grade->date <= at && !grade->needsReview && grade->confidence >= knownConfidence) {
        setGrade(copy, grade->earned(), grade->date, grade.part(&AIGrade::awards), GradingStatus::aiProvisional);
        return copy;
    }
    setGrade(copy, std::nullopt, std::nullopt, std::nullopt, words::pending);
    return copy;
}

namespace LearningInsights {

std::vector<const Attempt*> independent(std::vector<const Attempt*> attempts)
{
    // Uuid order is the order of the upper-case id strings. Sorted as (date, id, place) values side
    // by side, which is the stable order without following a pointer while sorting.
    struct Key {
        // Place settles ties in date and id, which std::sort alone would leave in any order.
        Date date;
        Uuid id;
        std::size_t place;
    };
    std::vector<Key> keys;
    keys.reserve(attempts.size());
    for (std::size_t i = 0; i < attempts.size(); ++i) keys.push_back({attempts[i]->date, attempts[i]->id, i});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.id != b.id) return a.id < b.id;
        return a.place < b.place;
    });
    std::unordered_set<std::string_view> answered; // only asked whether seen: no ordered tree of strings
    answered.reserve(attempts.size());
    std::vector<const Attempt*> result;
    for (const auto& key : keys) {
        const auto* attempt = attempts[key.place];
        // Skipped before the question is recorded; otherwise a voided answer on day 1 would use up
        // the question and hide a genuine one on day 2.
        if (attempt->isVoided() || attempt->isUnanswered() || attempt->purpose == words::correction) continue;
        if (answered.insert(attempt->questionID).second) result.push_back(attempt);
    }
    return result;
}

bool matches(const Attempt& attempt, const StudyGoal& goal) { return GoalMatcher(goal)(attempt); }

KnownAnswers knownAnswers(const LearningStore& store, const StudyGoal& goal, Date asOf, const RecordFilter& filter)
{
    return knownAnswers(attempts(store, goal.studentID, filter), goal, asOf);
}

KnownAnswers knownAnswers(const std::vector<const Attempt*>& studentAttempts, const StudyGoal& goal, Date asOf)
{
    // One matcher serves the whole list, so the target keys are built at most once.
    GoalMatcher matcher(goal);
    KnownAnswers known;
    for (const auto* attempt : studentAttempts) {
        if (!(attempt->date <= asOf) || !matcher(*attempt)) continue;
        // A deque keeps the addresses of earlier elements when it grows at the end, so pointers
        // already in the list stay valid; a vector could move the copies.
        if (gradedAfter(*attempt, asOf))
            known.list.push_back(&known.regraded.emplace_back(gradingKnown(*attempt, asOf)));
        else
            known.list.push_back(attempt);
    }
    return known;
}

} // namespace LearningInsights

} // namespace learnkit
