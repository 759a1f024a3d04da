#include "learnkit/records/calibration.hpp"

#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <cmath>

namespace learnkit {

namespace {

bool withinPoints(double marks, double points) { return std::isfinite(marks) && marks >= 0 && marks <= points; }

} // namespace

const CalibrationCase& CalibrationCase::validated() const
{
    const bool valid = !id.empty() && !answer.empty() && text::hasAtMostGraphemes(answer, 20000) && question.validResponse()
                       && question.validGenerated() && question.generated && question.response
                       && question.response->kind == ResponseKind::written && withinPoints(expectedMarks, question.points)
                       && withinPoints(tolerance, question.points) && !text::isBlank(referenceNote);
    if (!valid) throw StudyError::service("校准样本须包含有效题目、答案、人工参考分数、容差与来源说明。");
    return *this;
}

std::optional<double> CalibrationOutcome::absoluteError() const
{
    if (!grade) return std::nullopt;
    return std::abs(grade->earned() - expected);
}

bool CalibrationOutcome::passed() const { return grade && !error && *absoluteError() <= tolerance && !grade->needsReview; }

double CalibrationReport::passRate() const
{
    if (outcomes.empty()) return 0;
    const auto passing = std::ranges::count_if(outcomes, &CalibrationOutcome::passed);
    return static_cast<double>(passing) / static_cast<double>(outcomes.size());
}

std::optional<double> CalibrationReport::meanAbsoluteError() const
{
    double sum = 0;
    std::size_t graded = 0;
    for (const auto& outcome : outcomes)
        if (const auto error = outcome.absoluteError()) {
            sum += *error;
            ++graded;
        }
    if (graded == 0) return std::nullopt;
    return sum / static_cast<double>(graded);
}

} // namespace learnkit
