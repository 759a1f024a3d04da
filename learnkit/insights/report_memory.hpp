#pragma once

#include "learnkit/insights/report_digest_input.hpp"
#include "learnkit/insights/report_selection.hpp"
#include "learnkit/records/records_version.hpp"

#include <optional>
#include <stop_token>

namespace learnkit::LearningReports {

// What one report leaves for the next of the same caller: the digest's hash states over the answers
// and its sessions' bytes, and the student's report basis while no answer, session or span changed. Reports built with it equal
// reports built from scratch. One per caller; not for two threads at once.
class ReportMemory {
public:
    ReportDigest::AnswerStates& digestStates() { return digestStates_; }
    ReportDigest::SessionBytes& sessionBytes() { return sessionBytes_; }

    // The student's report basis at `now`: the one kept when it still holds, else taken afresh and
    // kept (none once `stop` is asked; then nothing is kept).
    const ReportBasis* basis(const LearningStore& store, const Uuid& studentID, Date now, std::stop_token stop = {});

private:
    struct Kept {
        RecordsVersion records;
        Uuid student;
        ReportBasis basis;
    };
    ReportDigest::AnswerStates digestStates_;
    ReportDigest::SessionBytes sessionBytes_;
    std::optional<Kept> kept_;
};

} // namespace learnkit::LearningReports
