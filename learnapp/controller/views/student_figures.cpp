/*
 * Computes a student's figures and keeps the latest value of each kind under a key of record
 * version, student, course and, where time matters, a moment or a day. A read builds its key and
 * computes only when the cache holds nothing for it. Course insights can also arrive through
 * coming_, computed ahead. Since the key alone decides reuse, a figure that starts to read another
 * kind of record needs that kind named in its key.
 */
#include "learnapp/controller/views/student_figures.hpp"

#include "learnkit/insights/student_records.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace learnapp {

using namespace learnkit;

namespace {

// Whether no record the figures read is dated after `moment`.
bool recordsSettledBy(const LearningStore& store, const StudentIndex& index, Date moment)
{
    const auto latest = index.latestMoment();
    if (latest && moment < *latest) return false;
    return std::none_of(store.studyGoals.begin(), store.studyGoals.end(),
                        [&](const StudyGoal& goal) { return moment < goal.createdAt; });
}

} // namespace

StudentFigures::Inputs StudentFigures::inputs(const LearningStore& store, const StudentIndex& index,
                                              const StudentProfile& student, std::string courseCode, Date moment, bool daily)
{
    Inputs key{RecordsVersion::of(store, {"sessions", "attempts", "studyGoals", "students", "activeStudentID"}), student.id,
               std::move(courseCode), std::nullopt, std::nullopt};
    // While a record lies ahead, passing time alone can change a figure, so the moment joins the
    // key. With a goal dated 10:05, reads at 10:00 and 10:01 have different keys and both compute;
    // from 10:05 on the key has no moment and the value is reused.
    if (!recordsSettledBy(store, index, moment)) key.moment = moment;
    if (daily) key.day = student.calendar().startOfDay(moment);
    return key;
}

StudentFigures::Inputs StudentFigures::courseInsightsInputs(const LearningStore& store, const StudentIndex& index,
                                                            const StudentProfile& student, Date now)
{
    return inputs(store, index, student, {}, now, false);
}

std::vector<CourseInsight> StudentFigures::courseInsights(const LearningStore& store, const StudentIndex& index,
                                                          const StudentProfile& student, Date now)
{
    const auto key = courseInsightsInputs(store, index, student, now);
    // Emptying coming_ before the comparison drops a result computed for other inputs. For
    // matching inputs get() waits until the work ends; if it brings no value, the figures are
    // computed below.
    if (auto coming = std::exchange(coming_, std::nullopt); coming && coming->inputs == key && !insights_.kept(key))
        if (auto insights = coming->insights.get()) insights_.keep(key, std::move(*insights));
    return insights_.get(key, [&] { return StudentRecords::courseInsights(store, student, now); });
}

bool StudentFigures::courseInsightsAtHand(const LearningStore& store, const StudentIndex& index, const StudentProfile& student,
                                          Date now) const
{
    const auto key = courseInsightsInputs(store, index, student, now);
    if (insights_.kept(key)) return true;
    // The zero timeout only asks whether the work has ended, so get() does not block here. Work
    // that ended without a value is not at hand, since courseInsights() would have to compute.
    return coming_ && coming_->inputs == key && coming_->insights.wait_for(std::chrono::seconds(0)) == std::future_status::ready
           && coming_->insights.get().has_value();
}

std::optional<CourseInsight> StudentFigures::insight(const LearningStore& store, const StudentIndex& index,
                                                     const StudentProfile& student, const std::string& courseCode, Date asOf)
{
    // The figures of every course, which the dashboard keeps, usually hold this one already.
    auto key = inputs(store, index, student, {}, asOf, false);
    if (const auto* every = insights_.kept(key))
        for (const auto& course : *every)
            if (course.goal.courseCode == courseCode) return course;
    // insight_ keeps one course at a time, so alternating between two courses missing from the
    // kept list computes each time.
    key.courseCode = courseCode;
    return insight_.get(key, [&] { return StudentRecords::insight(store, student, courseCode, asOf); });
}

std::vector<DailyCourseProgress> StudentFigures::todayProgress(const LearningStore& store, const StudentIndex& index,
                                                               const StudentProfile& student, Date now)
{
    // The daily key holds the start of the student's day, so yesterday's progress is not found
    // once that day turns.
    return progress_.get(inputs(store, index, student, {}, now, true), [&] {
        return StudentRecords::todayProgress(store, student, now, index.attemptsCarryingID(store, student.id));
    });
}

Date StudentFigures::latestGradingDate(const LearningStore& store, const StudentIndex& index, const StudentProfile& student)
{
    // The computation takes no date, so the key has neither moment nor day, and a new goal does
    // not discard the value.
    const Inputs key{RecordsVersion::of(store, {"sessions", "attempts", "students"}), student.id, {}, std::nullopt, std::nullopt};
    return latestGrading_.get(key, [&] { return StudentRecords::latestGradingDate(index.attempts(store, student.id)); });
}

std::vector<TrendPoint> StudentFigures::courseTrend(const LearningStore& store, const StudentIndex& index,
                                                    const StudentProfile& student, const std::string& courseCode, Date now)
{
    // The qualified name is needed: plain courseTrend would find this member instead of the
    // library function.
    return trend_.get(trendInputs(store, index, student, courseCode, now),
                      [&] { return learnkit::courseTrend(store, student, courseCode, now); });
}

StudentFigures::Inputs StudentFigures::trendInputs(const LearningStore& store, const StudentIndex& index,
                                                   const StudentProfile& student, const std::string& courseCode, Date now)
{
    return inputs(store, index, student, courseCode, now, true);
}

} // namespace learnapp
