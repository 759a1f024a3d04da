#pragma once

#include "learnkit/ai/syllabus_cache.hpp"

#include <filesystem>

namespace learnapp {

// The syllabus documents of a data folder, kept in its syllabus folder under the data folder's rules:
// the folder is created private (0700) and refused when it is a symbolic link; only a regular file the
// user owns is read, never more than asked for (a FIFO or a link to a device is refused without
// waiting on it); documents are written atomically, 0600.
class SyllabusFolder final : public learnkit::SyllabusCache {
public:
    explicit SyllabusFolder(std::filesystem::path dataFolder);

    std::optional<std::string> read(const std::string& name, std::size_t maxBytes) override;
    void write(const std::string& name, std::string_view bytes) override;

private:
    std::filesystem::path opened() const;

    std::filesystem::path dataFolder_;
};

} // namespace learnapp
