#pragma once

#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/support/mapped_file.hpp"

namespace learnapp {

// A file of the data folder checked as readFileIfPresent checks it, mapped instead of read: for the
// large records file, whose pages can then be given back as they are decoded. Throws FileError.
std::optional<learnkit::MappedFile> mapFileIfPresent(const std::filesystem::path& path, std::size_t maxBytes = maxDataFileBytes);

} // namespace learnapp
