/*
 * Narrows a student's history to one course and tier, either as the matching attempts or as
 * mastery evidence per point. The evidence comes from the general course insight, run on a goal
 * made up for the call.
 */
#include "learnkit/insights/practice_records.hpp"

#include "learnkit/insights/course_mastery.hpp"
#include "learnkit/records/study_goal.hpp"

namespace learnkit::PracticeRecords {

std::vector<const Attempt*> attempts(const std::vector<const Attempt*>& studentAttempts, std::string_view courseCode,
                                     const std::optional<CourseTier>& tier)
{
    std::vector<const Attempt*> kept;
    for (const auto* attempt : studentAttempts) {
        // Without a snapshot context the course, year and tier are unknown, so the attempt is left
        // out.
        if (!attempt->questionSnapshot || !attempt->questionSnapshot->context) continue;
        const auto& context = *attempt->questionSnapshot->context;
        if (context.courseCode != courseCode || context.examYear != CambridgeCurriculum::examYear) continue;
        // Compares optionals: an absent tier matches only an absent tier, not every tier.
        if (context.tier != tier) continue;
        kept.push_back(attempt);
    }
    return kept;
}

std::vector<PointEvidence> evidence(const LearningStore& store, const StudentProfile& student, const std::string& courseCode,
                                    const std::optional<CourseTier>& tier, const std::set<std::string>& chapterIDs, Date now)
{
    // This goal is a local value that is not added to the store here, so a fresh random id
    // suffices.
    const StudyGoal goal{Uuid::random(), student.id, courseCode, CambridgeCurriculum::examYear, tier, chapterIDs, now};
    return LearningInsights::course(store, goal, student.calendar(), now).points;
}

} // namespace learnkit::PracticeRecords
