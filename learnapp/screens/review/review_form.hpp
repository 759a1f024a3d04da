#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/support/uuid.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace learnapp {

class ReviewGradingController;

// What the administrator has typed into the answer review sheet. It lives exactly as long as the
// sheet: the next presentation starts empty.
struct ReviewForm {
    std::optional<learnkit::Uuid> chosen;
    std::map<std::string, std::string> criterionInputs; // by criterion id
    std::string marks;
    std::string note;
    std::string error;

    // Chooses an answer, or none: empties every input and the error, then fills the criterion
    // inputs from the answer's last administrator marking, else from its AI grade.
    void choose(std::optional<learnkit::Uuid> id, const std::vector<const learnkit::Attempt*>& answers);
};

// The first of `answers` with that id.
const learnkit::Attempt* findAnswer(const std::vector<const learnkit::Attempt*>& answers,
                                    const std::optional<learnkit::Uuid>& id);

// An answer to a generated question is marked criterion by criterion along its rubric; any other by
// one total.
bool marksByCriterion(const learnkit::Attempt& answer);
const std::vector<learnkit::MarkCriterion>& rubricOf(const learnkit::Attempt& answer);

// The sum of the criterion inputs that read as numbers; the others are skipped.
double criterionSum(const std::map<std::string, std::string>& inputs);

// The grade's marks as the form gives them.
struct GradeSubmission {
    double total = 0;
    std::optional<std::vector<learnkit::CriterionAward>> criteria;
};
// Throws StudyError::service when the total, or a criterion's mark, does not read as a number.
// Whole numbers and ranges are the controller's to check.
GradeSubmission gradeSubmission(const learnkit::Attempt& answer, const ReviewForm& form);

// Hands the form's grade of `answer` to the controller. Success starts the form over with nothing
// chosen; a failure leaves every input as it was and shows what went wrong in `error`.
void saveReview(ReviewGradingController& review, const learnkit::Attempt& answer, ReviewForm& form);

} // namespace learnapp
