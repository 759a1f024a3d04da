#pragma once

#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/date_interval.hpp"

#include <optional>

namespace learnkit {

struct LearningStore;

// Study reports: what one student did in one period, built whole from the learning store.
namespace LearningReports {

class ReportMemory;

// Day, week (from Monday) and month containing `date`, in `calendar`; a custom range covers the
// whole days from the earlier to the later of `date` and `endDate`. `endDate` serves only `custom`.
DateInterval interval(ReportPeriod period, Date date, std::optional<Date> endDate, const Calendar& calendar);

// A new report (new id, next version) with its AI fields absent. Reads no clock; never throws.
// `memory` keeps what one report can leave for the next.
StudyReport make(const LearningStore& store, const StudentProfile& student, ReportPeriod period, const DateInterval& interval,
                 Date now, ReportMemory* memory = nullptr);

} // namespace LearningReports

} // namespace learnkit
