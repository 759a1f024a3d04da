#pragma once

#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/records/practice_recommendation.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/random.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Turns mastery evidence into practice choices. Pure: reads no clock and no store.
namespace learnkit::PracticePlanner {

inline constexpr double weaknessThreshold = 70.0; // strictly below is weak
inline constexpr std::int64_t rotation = 3;

// At most one each, in this order: the weakest point, the earliest due review not already
// recommended, the first target point without evidence.
std::vector<PracticeRecommendation> recommendations(const CourseInsight& insight, Date now);

// The point for the next generated question: by `sequence` modulo 3 the weakest point, the
// earliest due review, or the least-practised point (random among ties). Evidence for points
// outside `points` is ignored. Throws StudyError::service when `points` is empty.
KnowledgePoint next(const std::vector<KnowledgePoint>& points, const std::vector<PointEvidence>& evidence, std::int64_t sequence,
                    const std::map<std::string, std::int64_t>& counts, Date now, RandomSource& random = systemRandom());

} // namespace learnkit::PracticePlanner
