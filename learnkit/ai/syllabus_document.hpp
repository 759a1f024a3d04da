#pragma once

#include <memory>
#include <optional>
#include <string>

namespace poppler {
class document;
}

namespace learnkit {

// The text of a PDF document (poppler). Not safe for concurrent use.
class SyllabusDocument {
public:
    enum class Column { left, right };

    // Nothing when the bytes are no readable PDF.
    static std::shared_ptr<SyllabusDocument> open(std::string bytes);
    ~SyllabusDocument();

    int pageCount() const;
    // Nothing when the index is out of range or the page has no text layer.
    std::optional<std::string> pageText(int index) const;
    // The text inside the left or right half of the page's media box, over its full height.
    std::optional<std::string> columnText(int index, Column column) const;

private:
    SyllabusDocument(std::string bytes, std::unique_ptr<poppler::document> document);

    std::string bytes_; // poppler reads from these for the life of the document
    std::unique_ptr<poppler::document> document_;
};

} // namespace learnkit
