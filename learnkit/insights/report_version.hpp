#pragma once

#include "learnkit/records/study_report.hpp"

#include <cstdint>
#include <vector>

namespace learnkit::LearningReports {

// 1 + the highest version stored for the same student, period, start and end; 1 for the first.
std::int64_t nextVersion(const std::vector<StudyReport>& stored, const Uuid& studentID, ReportPeriod period,
                         const DateInterval& interval);

} // namespace learnkit::LearningReports
