#include "learnkit/insights/report_selection.hpp"
#include "learnkit/records/learning_store.hpp"

#include <algorithm>
#include <utility>

namespace learnkit::LearningReports {

namespace {

// By the upper-case id string (the order of the ids' bytes), stably, so the store's order of these
// lists cannot change the bytes.
template <class T>
std::vector<const T*> sortedByID(const std::vector<const T*>& items)
{
    // Sorted as (id, place) values side by side: no pointer followed while sorting.
    std::vector<std::pair<Uuid, std::size_t>> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keyed.emplace_back(items[i]->id, i);
    std::sort(keyed.begin(), keyed.end());
    std::vector<const T*> result;
    result.reserve(items.size());
    for (const auto& entry : keyed) result.push_back(items[entry.second]);
    return result;
}

} // namespace

std::vector<const Attempt*> inDigestOrder(const std::vector<const Attempt*>& answers) { return sortedByID(answers); }

ReportDigest::Inputs digestInputs(const LearningStore& store, const StudentProfile& student, const ReportSelection& selection,
                                  const std::vector<const StudyGoal*>& goals)
{
    const auto& interval = selection.interval;
    ReportDigest::Inputs inputs;
    inputs.student = &student;

    // Kept in digest order: a stable order stays one when some are left out. The basis holds the
    // answers dated up to now: all of them when the period goes on past now.
    const auto& answers = selection.basis->inDigestOrder;
    if (selection.now < interval.end)
        inputs.attempts = answers;
    else
        for (const auto* a : answers)
            if (a->date < interval.end) inputs.attempts.push_back(a);

    for (const auto* goal : goals) inputs.goals.push_back(ReportDigest::goalString(*goal));

    // A mock is included whenever it started: its hand-in can change the course's mock scores.
    for (const auto& session : store.sessions)
        if (session.studentID == student.id && (session.startedAt < interval.end || session.mock))
            inputs.sessions.push_back({&session});

    std::vector<const StudyTimeSpan*> spans;
    for (const auto* span : selection.basis->spans)
        if (span->startedAt < interval.end && span->endedAt > interval.start) spans.push_back(span);
    inputs.spans = sortedByID(spans);

    inputs.interval = {interval.start, interval.duration()};
    return inputs;
}

} // namespace learnkit::LearningReports
