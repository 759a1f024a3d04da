#pragma once

#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/support/mapped_file.hpp"

namespace learnapp {

// A file of the data folder checked as readFileIfPresent checks it, mapped instead of read: for the
// large records file, whose pages can then be given back as they are decoded. Throws FileError.
// `identity`, when given, is that of the file mapped.
std::optional<learnkit::MappedFile> mapFileIfPresent(const std::filesystem::path& path, std::size_t maxBytes = maxDataFileBytes,
                                                     FileIdentity* identity = nullptr);

} // namespace learnapp
