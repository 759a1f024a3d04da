#pragma once

#include "learnkit/records/rubric.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace learnkit {

// Words of a text: maximal runs of characters without the Unicode White_Space property.
std::size_t wordCount(std::string_view text);
// The body words of shared material: its texts only, never titles, tables or labels.
std::int64_t bodyWords(const std::vector<Stimulus>& stimuli);

} // namespace learnkit
