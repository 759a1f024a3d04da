#include "learnkit/insights/report_selection.hpp"

#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/records/learning_store.hpp"

#include <algorithm>

namespace learnkit::LearningReports {

namespace {

// The step back from the interval end that puts the reference instant inside the interval.
constexpr double lastInstantStep = 0.001;

template <class T, class Keep>
std::vector<const T*> keep(const std::vector<const T*>& from, Keep keep)
{
    std::vector<const T*> result;
    std::copy_if(from.begin(), from.end(), std::back_inserter(result), [&](const T* item) { return keep(*item); });
    return result;
}

bool overlaps(const SessionRecord& session, const DateInterval& interval)
{
    const Date lastKnown = session.endedAt.value_or(session.lastSeenAt.value_or(session.startedAt));
    return session.startedAt < interval.end && lastKnown >= interval.start;
}

} // namespace

std::int64_t ReportSelection::independentPeriodCount() const
{
    // Submitted answers whose id is that of an independent answer; only the period's ids are looked for.
    std::unordered_set<Uuid> periodIDs;
    for (const auto* a : submitted) periodIDs.insert(a->id);
    std::unordered_set<Uuid> independentIDs;
    for (const auto* a : independentAnswers)
        if (periodIDs.contains(a->id)) independentIDs.insert(a->id);
    return std::count_if(submitted.begin(), submitted.end(), [&](const Attempt* a) { return independentIDs.contains(a->id); });
}

ReportSelection select(const LearningStore& store, const StudentProfile& student, const DateInterval& interval, Date now)
{
    ReportSelection s{interval, now, std::min(interval.end - lastInstantStep, now), {}, {}, {}, {}, {}, {}, {}};
    s.studentAnswers = keep(attempts(store, student.id), [&](const Attempt& a) { return a.date <= now; });
    s.periodAnswers = keep(s.studentAnswers, [&](const Attempt& a) { return interval.contains(a.date); });
    s.submitted = keep(s.periodAnswers, [](const Attempt& a) { return !a.isVoided() && !a.isUnanswered(); });
    s.independentAnswers = LearningInsights::independent(s.studentAnswers);

    for (const auto& session : store.sessions) {
        if (session.studentID != student.id) continue;
        s.studentSessionIDs.insert(session.id);
        if (overlaps(session, interval)) s.periodSessions.push_back(&session);
    }
    for (const auto& span : store.timeSpans)
        if (s.studentSessionIDs.contains(span.sessionID)) s.studentSpans.push_back(&span);
    return s;
}

} // namespace learnkit::LearningReports
