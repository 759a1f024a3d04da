#pragma once

#include "learnkit/records/course_catalog.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace learnkit {

// The random values that dress one curriculum practice task.
struct PracticeDraws {
    double a = 0;       // 3...24
    double b = 0;       // 4...18
    std::int64_t c = 0; // 2...7
};

// A calculation task built from a fixed template.
struct NumericTask {
    std::string prompt; // with the "Give your answer in ..." line when the task has a unit
    double answer = 0;  // unrounded; the tolerance absorbs the rounding the prompt asks for
    double tolerance = 0.01;
    double marks = 0;
    std::string unit; // empty when none
    std::string explanation;
};

// A whole number as a plain integer ("300"), anything else with two decimals ("0.40").
std::string fmt(double value);

// The unit's template for that tier, or nothing when the unit has no calculation template.
std::optional<NumericTask> numericTask(std::string_view courseID, std::string_view unitID, CourseTier tier,
                                       const PracticeDraws& draws);

} // namespace learnkit
