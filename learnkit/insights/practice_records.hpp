#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/support/date.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

struct LearningStore;

// What a student's practice of one course and tier rests on. Pure: the caller gives the time.
// `tier` is the chosen tier of a tiered course, nothing for a course without tiers.
namespace PracticeRecords {

// The attempts among `studentAttempts` at questions of the course and tier for this exam year.
std::vector<const Attempt*> attempts(const std::vector<const Attempt*>& studentAttempts, std::string_view courseCode,
                                     const std::optional<CourseTier>& tier);
// The mastery evidence per point of the course and tier inside `chapterIDs`, as of `now`.
std::vector<PointEvidence> evidence(const LearningStore& store, const StudentProfile& student, const std::string& courseCode,
                                    const std::optional<CourseTier>& tier, const std::set<std::string>& chapterIDs, Date now);

} // namespace PracticeRecords

} // namespace learnkit
