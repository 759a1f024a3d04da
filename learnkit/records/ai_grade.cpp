#include "learnkit/records/ai_grade.hpp"

#include "learnkit/records/question.hpp"
#include "learnkit/records/whole_marks.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <set>

namespace learnkit {

namespace {

bool fitsCriterion(const CriterionAward& award, const MarkCriterion& criterion)
{
    const double marks = award.marks;
    if (!isWholeNumber(marks)) return false;
    if (!(marks >= 0 && marks <= criterion.marks)) return false;
    if (award.feedback.empty()) return false;
    return marks <= 0 || !text::isBlank(award.evidence);
}

bool fitsRubric(const AIGrade& grade, const std::vector<MarkCriterion>& rubric)
{
    if (rubric.empty() || grade.awards.size() != rubric.size()) return false;
    std::set<std::string> awarded;
    std::set<std::string> criteria;
    for (const auto& award : grade.awards) awarded.insert(award.criterionID);
    for (const auto& criterion : rubric) criteria.insert(criterion.id);
    if (awarded != criteria) return false;
    if (!(grade.confidence >= 0 && grade.confidence <= 1)) return false; // NaN fails too
    if (grade.feedback.empty()) return false;
    return std::all_of(grade.awards.begin(), grade.awards.end(), [&](const CriterionAward& award) {
        const auto criterion
            = std::find_if(rubric.begin(), rubric.end(), [&](const MarkCriterion& c) { return c.id == award.criterionID; });
        return fitsCriterion(award, *criterion);
    });
}

} // namespace

double AIGrade::earned() const
{
    double sum = 0;
    for (const auto& award : awards) sum += award.marks;
    return sum;
}

const AIGrade& AIGrade::validated(const Question& question) const
{
    if (!question.generated || !fitsRubric(*this, question.generated->rubric))
        throw StudyError::service("AI 分项评分不符合题目细则，保留为待批改。");
    return *this;
}

} // namespace learnkit
