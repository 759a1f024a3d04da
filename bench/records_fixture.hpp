#pragma once

#include "learnkit/records/learning_store.hpp"

#include <cstdint>

namespace benchfixture {

// The records of one diligent student over two years, from a seed (the same seed, the same bytes):
// a session per course on most days (practice on weekdays with some daily mini papers, full papers
// at weekends), about 90,000 answers with their question snapshots, 260,000 study time spans,
// 20,000 audit events, the papers, archived AI questions, calibration data and a saved study report
// of every week, shaped like those report building makes.
learnkit::LearningStore twoYearRecords(std::uint64_t seed = 2027);

// The same student's first `days` days (730 for the two years).
learnkit::LearningStore recordsOfDays(int days, std::uint64_t seed = 2027);

// The same student's first `days` days or up to six more, begun on a Monday and ended the day before
// yesterday, so that no record is dated after `now`, the moment the application reads them.
learnkit::LearningStore recordsUntilYesterday(int days, learnkit::Date now, std::uint64_t seed = 2027);

} // namespace benchfixture
