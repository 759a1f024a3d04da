#pragma once

#include "learnkit/records/ai_grade.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/study_error.hpp"

#include <optional>
#include <string>
#include <vector>

namespace learnkit {

// The administrator's grade of a written answer: the total, a note, and optionally the marks per
// rubric criterion.
struct ManualGrade {
    double marks = 0;
    std::string note;
    std::optional<std::vector<CriterionAward>> criteria;
};

// `attempt` graded by the administrator at `now`. A grade is never overwritten without trace: the one
// replaced is kept as a revision, and an AI grade stays beside the human one. Throws
// StudyError::service when the grade does not apply: not a written answer, voided, marks outside
// the question's points, criterion marks that do not add up or fit the rubric, or a change of an
// earlier grade without a note.
Attempt withManualGrade(const Attempt& attempt, const ManualGrade& grade, Date now);

// What refuses a grade of an answer that may not be graded, or not so.
StudyError manualGradeRefused();

} // namespace learnkit
