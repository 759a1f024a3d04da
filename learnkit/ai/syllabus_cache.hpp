#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace learnkit {

// Where downloaded syllabus documents are kept between runs, each under a file name ("0580.pdf"). The
// application keeps them in its data folder, under the rules of that folder.
class SyllabusCache {
public:
    virtual ~SyllabusCache() = default;

    // The document kept under `name`, or nothing when none is. Throws what could not be read, also
    // for a document larger than `maxBytes`.
    virtual std::optional<std::string> read(const std::string& name, std::size_t maxBytes) = 0;
    // Keeps the document under `name`, whole or not at all. Throws what failed.
    virtual void write(const std::string& name, std::string_view bytes) = 0;
};

} // namespace learnkit
