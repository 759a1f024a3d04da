#include "learnapp/platform/syllabus_folder.hpp"

#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/data_dirs.hpp"

namespace learnapp {

SyllabusFolder::SyllabusFolder(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::filesystem::path SyllabusFolder::opened() const
{
    const auto folder = syllabusFolder(dataFolder_);
    createFoldersInside(dataFolder_, folder);
    return folder;
}

std::optional<std::string> SyllabusFolder::read(const std::string& name, std::size_t maxBytes)
{
    return readFileIfPresent(opened() / name, maxBytes);
}

void SyllabusFolder::write(const std::string& name, std::string_view bytes) { writeFileAtomically(opened() / name, bytes, 0600); }

} // namespace learnapp
