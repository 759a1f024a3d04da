// The administrator's grading of written answers. A grade is never overwritten without trace: each
// change keeps what it replaced as a revision, and an AI grade stays beside the human one.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <cmath>

namespace learnapp {

using namespace learnkit;

namespace {

bool isWritten(const Attempt& attempt)
{
    const auto& snapshot = attempt.questionSnapshot;
    return snapshot && snapshot->response && snapshot->response->kind == ResponseKind::written;
}

// The criterion marks must add up to the total and fit the question's rubric.
void checkCriteria(const std::vector<CriterionAward>& criteria, double marks, const std::string& note, const Question& question,
                   Date now)
{
    double sum = 0;
    for (const auto& award : criteria) sum += award.marks;
    if (sum != marks) throw StudyError::service("分项得分之和须与总分一致。");
    AIGrade{criteria, note.empty() ? "人工分项评分" : note, 1.0, false, "管理员", now}.validated(question);
}

} // namespace

void AppModel::gradeAnswer(const Uuid& attemptID, double marks, const std::string& note,
                           const std::optional<std::vector<CriterionAward>>& criteria)
{
    const auto refused = [] { return StudyError::service("评分无效，或答案已批改、已作废。"); };
    if (!presented(Sheet::review) || !session_.idle()) throw refused();
    const auto& attempts = store().attempts;
    const auto found = std::find_if(attempts.begin(), attempts.end(), [&](const Attempt& a) { return a.id == attemptID; });
    if (found == attempts.end() || found->isVoided()) throw refused();
    const auto own = studentAttempts();
    if (std::none_of(own.begin(), own.end(), [&](const Attempt& a) { return a.id == attemptID; })) throw refused();
    if (!isWritten(*found) || !std::isfinite(marks) || found->points < 0 || marks < 0 || marks > found->points) throw refused();

    const auto now = clock->now();
    if (criteria) checkCriteria(*criteria, marks, note, *found->questionSnapshot, now);
    // Only the first grading of a pending answer goes without a reason.
    const bool pending = found->responseText && !found->earnedPoints && !found->aiGrade;
    if (!pending && text::isBlank(note)) throw StudyError::service("修改评分请填写说明。");

    const auto index = static_cast<std::size_t>(found - attempts.begin());
    records_->change([&](RecordsEdit& records) {
        auto& attempt = records.attempts[index];
        auto previousCriteria = attempt.criterionMarks;
        if (!previousCriteria && attempt.aiGrade) previousCriteria = attempt.aiGrade->awards;
        if (!attempt.gradeRevisions) attempt.gradeRevisions.emplace();
        attempt.gradeRevisions->push_back(GradeRevision{attempt.earnedPoints, marks, note, now, std::move(previousCriteria),
                                                        criteria, attempt.gradedAt, attempt.gradingStatus});
        attempt.criterionMarks = criteria;
        attempt.gradingStatus = std::string(GradingStatus::humanReviewed);
        attempt.earnedPoints = marks;
        attempt.gradedAt = now;
        attempt.correct = marks == attempt.points;
        attempt.gradingNote = note;
    });
}

} // namespace learnapp
