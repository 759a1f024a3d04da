#include "learnkit/ai/syllabus_document.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>

namespace learnkit {

namespace {

void quietParserOnce()
{
    // Damaged downloads are expected; poppler would otherwise write its complaints to stderr.
    static const bool quiet = [] {
        poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
        return true;
    }();
    static_cast<void>(quiet);
}

// Poppler ends every extraction with a form feed, its page separator, even when nothing else was found.
std::optional<std::string> utf8(const poppler::ustring& text)
{
    const auto bytes = text.to_utf8();
    std::string result(bytes.begin(), bytes.end());
    if (result.ends_with('\f')) result.pop_back();
    return result;
}

} // namespace

SyllabusDocument::SyllabusDocument(std::string bytes, std::unique_ptr<poppler::document> document)
    : bytes_(std::move(bytes)), document_(std::move(document))
{
}

SyllabusDocument::~SyllabusDocument() = default;

std::shared_ptr<SyllabusDocument> SyllabusDocument::open(std::string bytes)
{
    quietParserOnce();
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    // The document keeps pointing into the string's buffer, which a move leaves in place.
    auto owned = std::shared_ptr<SyllabusDocument>(new SyllabusDocument(std::move(bytes), nullptr));
    owned->document_.reset(poppler::document::load_from_raw_data(owned->bytes_.data(), static_cast<int>(owned->bytes_.size())));
    if (!owned->document_ || owned->document_->is_locked()) return nullptr;
    return owned;
}

int SyllabusDocument::pageCount() const { return document_->pages(); }

std::optional<std::string> SyllabusDocument::pageText(int index) const
{
    if (index < 0 || index >= pageCount()) return std::nullopt;
    const std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return std::nullopt;
    return utf8(page->text());
}

std::optional<std::string> SyllabusDocument::columnText(int index, Column column) const
{
    if (index < 0 || index >= pageCount()) return std::nullopt;
    const std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return std::nullopt;
    const auto box = page->page_rect(poppler::media_box);
    const double half = box.width() / 2;
    const double left = box.left() + (column == Column::right ? half : 0);
    return utf8(page->text(poppler::rectf(left, box.top(), half, box.height())));
}

} // namespace learnkit
