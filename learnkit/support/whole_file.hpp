#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace learnkit {

// Replaces the file with exactly these bytes or leaves it as it was: a private temporary file in the
// same folder is written, flushed to disk and renamed over the target. Throws std::system_error.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// The whole file; throws std::system_error.
std::string readWholeFile(const std::filesystem::path& path);

} // namespace learnkit
