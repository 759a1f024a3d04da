#pragma once

#include "learnkit/insights/report_digest_input.hpp"
#include "learnkit/insights/report_selection.hpp"
#include "learnkit/records/records_version.hpp"

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace learnkit::LearningReports {

// What one report leaves for the next of the same caller: the digest's hash states over the answers
// and its sessions' bytes, and while no answer, session or span changed the student's report basis
// and the histories of their goals. Reports built with it equal reports built from scratch. One per
// caller; not for two threads at once, but for one thread per part: the digest's parts, the basis
// and the histories.
class ReportMemory {
public:
    ReportDigest::AnswerStates& digestStates() { return digestStates_; }
    ReportDigest::SessionBytes& sessionBytes() { return sessionBytes_; }

    // The student's report basis at `now`: the one kept when it still holds, else taken afresh and
    // kept (none once `stop` is asked; then nothing is kept).
    const ReportBasis* basis(const LearningStore& store, const Uuid& studentID, Date now, std::stop_token stop = {});

    // Takes ahead, on another thread, what the next report of the student at `now` or later needs
    // while the records stay as they are: the basis, the digest's hashes of their answers and bytes
    // of their sessions, and the histories of the goals in force. The digest's parts must follow the
    // records first. Returns early once `stop` is asked.
    void prepare(const LearningStore& store, const Uuid& studentID, Date now, std::stop_token stop);

    // The histories of `goals` at `asOf` over the student's answers as `basis` (theirs, at `asOf`)
    // groups them, in the goals' order: those kept that still hold, the others made on several
    // threads. They replace those kept and stay valid until the next call. None when the basis
    // leaves answers out (dated after its moment), or once `stop` is asked (what was made is kept).
    std::vector<const LearningInsights::CourseHistory*> histories(const LearningStore& store, const Uuid& studentID,
                                                                  const ReportBasis& basis,
                                                                  const std::vector<const StudyGoal*>& goals, Date asOf,
                                                                  std::stop_token stop = {});

private:
    struct Kept {
        RecordsVersion records;
        Uuid student;
        ReportBasis basis;
    };
    struct KeptHistories {
        RecordsVersion records;
        Uuid student;
        std::vector<std::shared_ptr<const LearningInsights::CourseHistory>> histories;
    };
    ReportDigest::AnswerStates digestStates_;
    ReportDigest::SessionBytes sessionBytes_;
    std::optional<Kept> kept_;
    KeptHistories histories_;
};

} // namespace learnkit::LearningReports
