#include "learnkit/insights/report_memory.hpp"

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

} // namespace learnkit::LearningReports
