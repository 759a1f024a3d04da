#pragma once

#include "learnkit/records/study_report.hpp"
#include "learnkit/support/date.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The steps of report building that need no store.
namespace learnkit::LearningReports {

inline constexpr std::int64_t secondsPerDay = 86400;
inline constexpr std::size_t maxRecommendations = 3;
inline constexpr std::int64_t progressMinimumEarlierObservations = 2;
inline constexpr double progressMinimumMove = 10;

// Which course's list leads: whole UTC days since 1970 of the reference instant, modulo the count.
std::size_t rotationOffset(Date reference, std::size_t listCount);
// Each course's first recommendation (weak points, then due reviews, then the rest; rotated course
// order within a rank), then the other recommendations course by course; the first three.
std::vector<PracticeRecommendation> combinedRecommendations(std::vector<std::vector<PracticeRecommendation>> perCourse,
                                                            Date reference);

// Points seen at both ends whose percentage moved by 10 or more on new evidence, from at least 2 earlier observations.
std::vector<PointProgress> progressRows(const CourseInsight& start, const CourseInsight& end);
// Points with evidence at the end and none at the start.
std::int64_t newCoverage(const CourseInsight& start, const CourseInsight& end);

std::string encouragement(const std::vector<ReportCourseSummary>& courses, std::int64_t submitted, std::int64_t independent);

} // namespace learnkit::LearningReports
