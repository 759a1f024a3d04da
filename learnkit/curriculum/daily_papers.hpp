#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/exam_blueprint.hpp"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace learnkit {

// Short timed papers on chosen chapters, scaled down from the course's official components.
// Building is deterministic, so a stored daily paper can be rebuilt and compared.
namespace DailyPaperBlueprints {

inline constexpr std::array<std::int64_t, 4> durations{30, 40, 50, 60};

// The layout of a new daily paper: paced for mathematics, a fixed split of the minutes otherwise.
// Throws StudyError::service when the minutes are not one of `durations` or the rest is invalid.
PaperBlueprint make(std::string_view course, CourseTier tier, std::int64_t minutes, const std::set<std::string>& chapters);

// The worker behind make(); also accepts 15 and 20 minutes. The paper check uses it to rebuild
// unpaced mathematics papers laid out before pacing existed.
PaperBlueprint build(std::string_view course, CourseTier tier, std::int64_t minutes, const std::set<std::string>& chapters,
                     bool paced);

} // namespace DailyPaperBlueprints

} // namespace learnkit
