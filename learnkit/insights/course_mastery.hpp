#pragma once

#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/insights/knowledge_observations.hpp"
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/date.hpp"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

// The attempts of one student a filter keeps (attempts(store, studentID, filter)), grouped once for
// the goals of one report.
struct StudentAttempts {
    std::vector<const Attempt*> all;
    std::unordered_map<std::string, std::vector<const Attempt*>> byCourse; // by their question's course
    std::unordered_map<Uuid, std::vector<const Attempt*>> bySession;

    explicit StudentAttempts(std::vector<const Attempt*> attempts);
};

// The same from the attempts of the goal's student already grouped (those `filter` keeps), for
// several goals or moments in a row.
CourseInsight course(const LearningStore& store, const StudyGoal& goal, const Calendar& calendar, Date asOf,
                     const RecordFilter& filter, const StudentAttempts& studentAttempts);

// The marks of the goal's course answers, for scoreAt() at many moments of the same goal.
AnswerMarks answerMarks(const StudyGoal& goal, const StudentAttempts& studentAttempts);

// The score of course(store, goal, calendar, asOf, {}, studentAttempts) alone, without the figures
// around it (counts, days, mock results): for many moments in a row.
std::optional<double> scoreAt(const StudyGoal& goal, const Calendar& calendar, Date asOf, const StudentAttempts& studentAttempts,
                              const AnswerMarks* marks = nullptr);

// A goal's mastery at the end of a period and its evidence per point at the period's start.
struct CourseEnds {
    CourseInsight end;
    std::vector<PointEvidence> startPoints;
};

// A goal's answers as they were known at a moment, and what mastery reads of them: most of the work
// of a course's figures, which a caller may keep while the records stay as they were. Holds
// pointers into the records.
class CourseHistory {
public:
    CourseHistory(const StudyGoal& goal, Date asOf, const StudentAttempts& studentAttempts);
    ~CourseHistory();
    CourseHistory(const CourseHistory&) = delete;
    CourseHistory& operator=(const CourseHistory&) = delete;

    // Whether, over the same answers, this is also the history of `goal` at `asOf`: the same goal,
    // and no answer of the course given or graded between the two moments.
    bool holdsAt(const StudyGoal& goal, Date asOf) const;

private:
    friend CourseEnds courseEnds(const LearningStore&, const StudyGoal&, const Calendar&, Date, const RecordFilter&, Date,
                                 const StudentAttempts&, const CourseHistory&);
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// From one pass over the goal's answers: `end` is course(store, goal, calendar, asOf, filter), and
// `startPoints` the points of the same with only the answers dated before `start` kept.
// `studentAttempts` are those of the goal's student that `filter` keeps, and `history` the goal's
// at `asOf` over them.
CourseEnds courseEnds(const LearningStore& store, const StudyGoal& goal, const Calendar& calendar, Date asOf,
                      const RecordFilter& filter, Date start, const StudentAttempts& studentAttempts,
                      const CourseHistory& history);

// One row per chapter of the goal, in course order: the mean percentage of its points with
// evidence, how many have evidence, and how many of the targets lie in it.
std::vector<ChapterInsight> chapterInsights(const CambridgeCourse& course, const StudyGoal& goal,
                                            const std::vector<KnowledgePoint>& targets, const std::vector<PointEvidence>& points);
// The mean of the assessed chapters: every one weighs the same, whatever its number of points.
std::optional<double> courseScore(const std::vector<ChapterInsight>& chapters);

} // namespace LearningInsights

} // namespace learnkit
