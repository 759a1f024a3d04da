#pragma once

#include <string>
#include <string_view>

// Stored words the learning measures compare, beyond the grading statuses of attempt.hpp.
namespace learnkit::words {

inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view correction = "correction"; // Attempt::purpose

// First Language English: its catalogue keys its points by assessment objective, and its rubric
// criteria may name only the objective.
inline constexpr std::string_view firstLanguageEnglish = "0500";

inline std::string objectiveKey(std::string_view objective)
{
    return std::string(firstLanguageEnglish) + "-" + std::string(objective);
}

} // namespace learnkit::words
