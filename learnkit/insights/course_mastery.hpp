#pragma once

#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/date.hpp"

#include <optional>
#include <vector>

namespace learnkit {

struct LearningStore;

namespace LearningInsights {

// The mastery profile of the goal as it stood at `asOf`: weighted percentages and review dates per
// target point, chapter means, the course score, answer counts and handed-in mock results. Days
// are those of `calendar` (the student's). Reads no clock; never throws.
// Only the records `filter` keeps count.
CourseInsight course(const LearningStore& store, const StudyGoal& goal, const Calendar& calendar, Date asOf,
                     const RecordFilter& filter = {});

// One row per chapter of the goal, in course order: the mean percentage of its points with
// evidence, how many have evidence, and how many of the targets lie in it.
std::vector<ChapterInsight> chapterInsights(const CambridgeCourse& course, const StudyGoal& goal,
                                            const std::vector<KnowledgePoint>& targets, const std::vector<PointEvidence>& points);
// The mean of the assessed chapters: every one weighs the same, whatever its number of points.
std::optional<double> courseScore(const std::vector<ChapterInsight>& chapters);

} // namespace LearningInsights

} // namespace learnkit
