/*
 * Holds the rules of the review form, from choosing an answer to submitting its grade. choose()
 * resets the input and fills in the known criterion marks, gradeSubmission() turns the typed text
 * into numbers or throws, and saveReview() passes the result to the grading controller. Whether an
 * answer takes one total or a mark per criterion is decided by marksByCriterion() alone, so the
 * screens and the submission agree.
 */
#include "learnapp/screens/review/review_form.hpp"

#include "learnapp/controller/review/review_grading_controller.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <exception>

namespace learnapp {

using learnkit::Attempt;
using learnkit::CriterionAward;

namespace {

constexpr std::size_t evidenceLimit = 500; // user-perceived characters

// What a positive criterion mark rests on: the saved answer, or a marker for a drawing alone.
std::string evidenceFor(const Attempt& answer, double marks)
{
    // Written as a negation so that NaN also counts as not positive; `marks <= 0` would let it
    // through.
    if (!(marks > 0)) return {};
    return learnkit::text::graphemePrefix(answer.responseText ? *answer.responseText : std::string("[作图答案]"), evidenceLimit);
}

} // namespace

void ReviewForm::choose(std::optional<learnkit::Uuid> id, const std::vector<const Attempt*>& answers)
{
    chosen = id;
    marks.clear();
    note.clear();
    error.clear();
    criterionInputs.clear();
    // The old input is already gone at this point, so an id that is not in the list still leaves
    // an empty form.
    const Attempt* answer = findAnswer(answers, chosen);
    if (!answer) return;
    const std::vector<CriterionAward>* awards = nullptr;
    // Criterion marks saved on the answer take precedence over the AI's awards, which are only a
    // starting point for an answer that has none.
    if (answer->criterionMarks)
        awards = &*answer->criterionMarks;
    else if (answer->aiGrade)
        awards = &answer->aiGrade->awards;
    if (!awards) return;
    for (const auto& award : *awards) criterionInputs[award.criterionID] = learnkit::numbers::fixed(award.marks, 0);
}

const Attempt* findAnswer(const std::vector<const Attempt*>& answers, const std::optional<learnkit::Uuid>& id)
{
    if (!id) return nullptr;
    const auto found = std::find_if(answers.begin(), answers.end(), [&](const Attempt* a) { return a->id == *id; });
    return found == answers.end() ? nullptr : *found;
}

bool marksByCriterion(const Attempt& answer) { return answer.questionSnapshot && answer.questionSnapshot->generated; }

const std::vector<learnkit::MarkCriterion>& rubricOf(const Attempt& answer)
{
    // Static, because the function returns a reference that must stay valid after the call.
    // Otherwise the reference points into `answer` and lives only as long as it does.
    static const std::vector<learnkit::MarkCriterion> none;
    return marksByCriterion(answer) ? answer.questionSnapshot->generated->rubric : none;
}

double criterionSum(const std::map<std::string, std::string>& inputs)
{
    double sum = 0;
    for (const auto& [id, input] : inputs)
        if (const auto value = learnkit::numbers::parseDouble(input)) sum += *value;
    return sum;
}

GradeSubmission gradeSubmission(const Attempt& answer, const ReviewForm& form)
{
    if (!marksByCriterion(answer)) {
        const auto total = learnkit::numbers::parseDouble(form.marks);
        if (!total) throw learnkit::StudyError::service("请输入数字分数。");
        return {*total, std::nullopt};
    }
    // The vector is present from the start, though empty, so push_back has something to add to.
    // The total grows with each award and so equals the sum of the submitted marks.
    GradeSubmission submission{0, std::vector<CriterionAward>{}};
    for (const auto& criterion : rubricOf(answer)) {
        const auto input = form.criterionInputs.find(criterion.id);
        // A criterion with no entry is parsed as empty text, like a field left blank. The first
        // one without a number stops the whole submission.
        const auto marks = learnkit::numbers::parseDouble(input == form.criterionInputs.end() ? "" : input->second);
        if (!marks) throw learnkit::StudyError::service("请填写每项的整数得分。");
        submission.criteria->push_back(CriterionAward{criterion.id, *marks, evidenceFor(answer, *marks),
                                                      form.note.empty() ? "管理员按保存答案与细则评定" : form.note});
        submission.total += *marks;
    }
    return submission;
}

void saveReview(ReviewGradingController& review, const Attempt& answer, ReviewForm& form)
{
    try {
        const auto submission = gradeSubmission(answer, form);
        review.grade(answer.id, {submission.total, form.note, submission.criteria});
    } catch (const std::exception& failure) {
        // Input errors from gradeSubmission and failures of the grading call both end up here as
        // text. The form keeps its values, so the administrator can correct them and save again.
        form.error = failure.what();
        return;
    }
    // Reached only after a successful grading. With no id there is nothing to look up, so an empty
    // list is enough.
    form.choose(std::nullopt, {});
}

} // namespace learnapp
