#include "learnkit/insights/report_memory.hpp"

#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/parallel_for.hpp"

#include <algorithm>

namespace learnkit::LearningReports {

const ReportBasis* ReportMemory::basis(const LearningStore& store, const Uuid& studentID, Date now, std::stop_token stop)
{
    // Whose answers and spans they are goes by the sessions.
    auto records = RecordsVersion::of(store, {"attempts", "sessions", "timeSpans"});
    if (kept_ && kept_->records == records && kept_->student == studentID && kept_->basis.holdsAt(now)) return &kept_->basis;
    kept_.reset();
    auto taken = reportBasis(store, studentID, now, std::move(stop));
    if (!taken) return nullptr;
    kept_.emplace(Kept{std::move(records), studentID, std::move(*taken)});
    return &kept_->basis;
}

void ReportMemory::prepare(const LearningStore& store, const Uuid& studentID, Date now, std::stop_token stop)
{
    // A report lists the answers dated up to now; a history that ends before now gives the same list.
    // It lists the sessions of the student that started before its end: all of them for the current
    // period.
    if (const auto* b = basis(store, studentID, now, stop)) {
        ReportDigest::hashAhead(digestStates_, b->inDigestOrder, stop);
        histories(store, studentID, *b, reportGoals(store, studentID, now), now, stop);
    }
    std::vector<ReportDigest::SessionInput> sessions;
    for (const auto& session : store.sessions)
        if (session.studentID == studentID) sessions.push_back({&session});
    ReportDigest::encodeAhead(sessionBytes_, sessions, stop);
}

std::vector<const LearningInsights::CourseHistory*> ReportMemory::histories(const LearningStore& store, const Uuid& studentID,
                                                                            const ReportBasis& basis,
                                                                            const std::vector<const StudyGoal*>& goals, Date asOf,
                                                                            std::stop_token stop)
{
    // A history that leaves out answers dated after its moment would hold at their moments too.
    if (!basis.holdsEveryAnswer()) return {};
    // Which answers are the student's goes by the sessions; grades change the answers.
    auto records = RecordsVersion::of(store, {"attempts", "sessions"});
    if (histories_.records != records || histories_.student != studentID) histories_ = {std::move(records), studentID, {}};
    auto& kept = histories_.histories;
    std::vector<std::shared_ptr<const LearningInsights::CourseHistory>> found(goals.size());
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < goals.size(); ++i) {
        const auto hit = std::find_if(kept.begin(), kept.end(), [&](const auto& h) { return h->holdsAt(*goals[i], asOf); });
        if (hit != kept.end())
            found[i] = *hit;
        else
            missing.push_back(i);
    }
    forEachOnThreads(missing.size(), 1, [&](std::size_t k) {
        if (stop.stop_requested()) return;
        found[missing[k]] = std::make_shared<const LearningInsights::CourseHistory>(*goals[missing[k]], asOf, basis.grouped);
    });
    std::erase(found, nullptr);
    kept = found;
    if (found.size() != goals.size()) return {};
    std::vector<const LearningInsights::CourseHistory*> result;
    for (const auto& h : found) result.push_back(h.get());
    return result;
}

} // namespace learnkit::LearningReports
