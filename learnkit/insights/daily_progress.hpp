#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/daily_course_progress.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/date_interval.hpp"

#include <vector>

namespace learnkit {

struct LearningStore;

// One row per curriculum course, in catalogue order: the student's new independent answers in
// the interval (start included, end excluded) and the days of the student's calendar on which the
// course's daily target was met. Independence is judged over every answer up to `now`, so a
// question first answered before the interval does not count again inside it.
std::vector<DailyCourseProgress> dailyCourseProgress(const LearningStore& store, const StudentProfile& student,
                                                     const DateInterval& interval, Date now);
// The same from the student's answers, as attempts() selects them.
std::vector<DailyCourseProgress> dailyCourseProgress(const LearningStore& store, const StudentProfile& student,
                                                     const DateInterval& interval, Date now,
                                                     const std::vector<const Attempt*>& studentAttempts);
// The same from the student's independent answers up to now, already selected
// (LearningInsights::independent of the student's answers dated at or before now).
std::vector<DailyCourseProgress> dailyCourseProgress(const LearningStore& store, const StudentProfile& student,
                                                     const DateInterval& interval,
                                                     const std::vector<const Attempt*>& independentUpToNow);

} // namespace learnkit
