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
    // Submitted answers whose id is that of an independent answer.
    const auto& ids = basis->independentIDs;
    return std::count_if(submitted.begin(), submitted.end(),
                         [&](const Attempt* a) { return std::binary_search(ids.begin(), ids.end(), a->id); });
}

std::optional<ReportBasis> reportBasis(const LearningStore& store, const Uuid& studentID, Date now, std::stop_token stop)
{
    const auto all = attempts(store, studentID);
    std::optional<Date> latest;
    for (const auto* a : all)
        if (!latest || *latest < a->date) latest = a->date;
    auto answers = keep(all, [&](const Attempt& a) { return a.date <= now; });
    if (stop.stop_requested()) return std::nullopt;
    auto independent = LearningInsights::independent(answers);
    std::vector<Uuid> independentIDs;
    independentIDs.reserve(independent.size());
    for (const auto* a : independent) independentIDs.push_back(a->id);
    std::sort(independentIDs.begin(), independentIDs.end());
    if (stop.stop_requested()) return std::nullopt;
    auto byID = inDigestOrder(answers);
    if (stop.stop_requested()) return std::nullopt;
    LearningInsights::StudentAttempts grouped(answers);

    std::unordered_set<Uuid> sessionIDs;
    for (const auto& session : store.sessions)
        if (session.studentID == studentID) sessionIDs.insert(session.id);
    std::vector<const StudyTimeSpan*> spans;
    std::vector<Uuid> measured;
    for (const auto& span : store.timeSpans)
        if (sessionIDs.contains(span.sessionID)) {
            spans.push_back(&span);
            measured.push_back(span.sessionID);
        }
    std::sort(measured.begin(), measured.end());
    measured.erase(std::unique(measured.begin(), measured.end()), measured.end());
    return ReportBasis{now,
                       latest,
                       std::move(answers),
                       std::move(independent),
                       std::move(independentIDs),
                       std::move(byID),
                       std::move(grouped),
                       std::move(spans),
                       std::move(measured)};
}

ReportSelection select(const LearningStore& store, const StudentProfile& student, const DateInterval& interval, Date now,
                       const ReportBasis& basis)
{
    ReportSelection s{interval, now, std::min(interval.end - lastInstantStep, now), &basis, {}, {}, {}};
    s.periodAnswers = keep(basis.answers, [&](const Attempt& a) { return interval.contains(a.date); });
    s.submitted = keep(s.periodAnswers, [](const Attempt& a) { return !a.isVoided() && !a.isUnanswered(); });
    for (const auto& session : store.sessions)
        if (session.studentID == student.id && overlaps(session, interval)) s.periodSessions.push_back(&session);
    return s;
}

} // namespace learnkit::LearningReports
