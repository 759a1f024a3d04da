#include "learnkit/records/manual_grade.hpp"

#include "learnkit/support/text.hpp"

#include <cmath>

namespace learnkit {

namespace {

bool isWritten(const Attempt& attempt)
{
    const auto& snapshot = attempt.questionSnapshot;
    return snapshot && snapshot->response && snapshot->response->kind == ResponseKind::written;
}

// The criterion marks must add up to the total and fit the question's rubric.
void checkCriteria(const std::vector<CriterionAward>& criteria, const ManualGrade& grade, const Question& question, Date now)
{
    double sum = 0;
    for (const auto& award : criteria) sum += award.marks;
    if (sum != grade.marks) throw StudyError::service("分项得分之和须与总分一致。");
    AIGrade{criteria, grade.note.empty() ? "人工分项评分" : grade.note, 1.0, false, "管理员", now}.validated(question);
}

} // namespace

Attempt withManualGrade(const Attempt& attempt, const ManualGrade& grade, Date now)
{
    const auto marks = grade.marks;
    if (attempt.isVoided() || !isWritten(attempt) || !std::isfinite(marks) || attempt.points < 0 || marks < 0
        || marks > attempt.points)
        throw manualGradeRefused();
    if (grade.criteria) checkCriteria(*grade.criteria, grade, *attempt.questionSnapshot, now);
    // Only the first grading of a pending answer goes without a reason.
    const bool pending = attempt.responseText && !attempt.earnedPoints && !attempt.aiGrade;
    if (!pending && text::isBlank(grade.note)) throw StudyError::service("修改评分请填写说明。");

    Attempt graded = attempt;
    auto previousCriteria = graded.criterionMarks ? graded.criterionMarks : graded.aiGrade.part(&AIGrade::awards);
    if (!graded.gradeRevisions) graded.gradeRevisions.emplace();
    graded.gradeRevisions->push_back(GradeRevision{graded.earnedPoints, marks, grade.note, now, std::move(previousCriteria),
                                                   grade.criteria, graded.gradedAt, graded.gradingStatus});
    graded.criterionMarks = grade.criteria;
    graded.gradingStatus = std::string(GradingStatus::humanReviewed);
    graded.earnedPoints = marks;
    graded.gradedAt = now;
    graded.correct = marks == graded.points;
    graded.gradingNote = grade.note;
    return graded;
}

StudyError manualGradeRefused() { return StudyError::service("评分无效，或答案已批改、已作废。"); }

} // namespace learnkit
