/*
 * Supplies excerpts of a course's syllabus PDF as prompt text, either the pages behind one
 * knowledge point or the pages describing the assessment. Both public calls first obtain the
 * parsed document, which comes from memory, then from the file cache, then from a download, and is
 * checked before it is kept in memory. They then take the mutex and read pages while holding it.
 * Page indices count from 0 internally and are printed from 1. If no usable text results, the
 * calls throw instead of returning an empty excerpt.
 */
#include "learnkit/ai/official_syllabus_source.hpp"

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"
#include "learnkit/support/user_agent.hpp"

#include <algorithm>
#include <set>

namespace learnkit {

namespace {

// An excerpt for a knowledge point that exceeds its limit is refused, while an assessment text is
// cut to its limit. Both are measured in graphemes, not bytes.
constexpr std::size_t maxReferenceCharacters = 40'000;
constexpr std::size_t maxAssessmentCharacters = 32'000;
constexpr int minimumPages = 16;
// Zero-based, so the scan starts at the page printed as 7.
constexpr int firstAssessmentPage = 6;

StudyError wrongVersion() { return StudyError::service("缓存大纲版本不符，请管理员清理大纲缓存后重试。"); }
StudyError downloadFailed() { return StudyError::service("官方大纲下载失败；请联网重试，未使用简化演示题代替。"); }

// Applied to each redirect and again to the address that finally answered.
bool fromExamBoard(const http::Url& url) { return url.scheme == "https" && url.host == CambridgeCurriculum::syllabusHost; }

// The board's document of this course for 2027, or nothing.
std::shared_ptr<SyllabusDocument> validated(std::string bytes, const std::string& courseCode)
{
    auto document = SyllabusDocument::open(std::move(bytes));
    if (!document || document->pageCount() < minimumPages) return nullptr;
    // The first page must contain both the course code and the year, which keeps out another
    // course's or another year's syllabus.
    const auto first = document->pageText(0);
    if (!first || first->find(courseCode) == std::string::npos || first->find("2027") == std::string::npos) return nullptr;
    return document;
}

std::string joinedBlocks(const std::vector<std::string>& blocks)
{
    std::string joined;
    for (const auto& block : blocks) joined += (joined.empty() ? "" : "\n\n") + block;
    return joined;
}

std::string pageNumber(int index) { return numbers::integer(index + 1); }

// The two exclusions apply only to pages found by "Details of the assessment"; a page with either
// of the other phrases is kept even if it also mentions coursework or the speaking test.
bool assessmentPage(const std::string& text)
{
    const auto has = [&](std::string_view words) { return text.find(words) != std::string::npos; };
    return has("Assessment overview") || has("Weighting for assessment")
           || (has("Details of the assessment") && !has("Coursework Portfolio") && !has("Speaking and Listening Test"));
}

} // namespace

OfficialSyllabusSource::OfficialSyllabusSource(std::shared_ptr<SyllabusCache> cache, http::Session session)
    : cache_(std::move(cache)), session_(std::move(session))
{
    // Redirects may move within the board's website, never off it or off HTTPS.
    session_.followRedirects = true;
    session_.allowRedirect = fromExamBoard;
}

std::string OfficialSyllabusSource::download(const std::string& url, const std::stop_token& stop) const
{
    http::Request request;
    request.url = url;
    request.headers = {{"User-Agent", userAgent()}};
    request.timeout = std::chrono::seconds(60);
    request.deadline = std::chrono::minutes(5); // up to 15 MB
    request.maxBodyBytes = maxDownloadBytes;
    http::Response response;
    try {
        response = http::send(request, session_, stop);
    } catch (const http::Error& e) {
        // An oversized body or too many redirects gets the general download message; other HTTP
        // errors pass through unchanged.
        if (e.kind() == http::Error::Kind::tooLarge || e.kind() == http::Error::Kind::tooManyRedirects) throw downloadFailed();
        throw;
    }
    // A reply can arrive without error and still not be the syllabus, such as an error page, so
    // the status, the final address and the leading PDF signature are all tested.
    if (response.status != 200 || !fromExamBoard(response.url) || !response.body.starts_with("%PDF")) throw downloadFailed();
    return std::move(response.body);
}

// Takes the mutex itself, and std::mutex is not recursive, so callers must not hold it. Two
// threads that both miss the map may each load the same course; the later one replaces the map
// entry, and shared ownership keeps the earlier document alive for its caller.
std::shared_ptr<SyllabusDocument> OfficialSyllabusSource::document(const std::string& courseCode, const std::stop_token& stop)
{
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = documents_.find(courseCode); found != documents_.end()) return found->second;
    }
    const auto* course = CambridgeCurriculum::courseWithID(courseCode);
    if (!course) throw StudyError::service("未知课程。");
    const auto file = courseCode + ".pdf";

    std::shared_ptr<SyllabusDocument> document;
    // A cached file is never replaced here: if it fails validation the call throws instead of
    // downloading again.
    if (auto cached = cache_->read(file, maxDownloadBytes)) {
        document = validated(std::move(*cached), courseCode);
    } else {
        // No lock while downloading: other calls go on meanwhile.
        auto bytes = download(course->source, stop);
        cache_->write(file, bytes);
        document = validated(std::move(bytes), courseCode);
    }
    // A rejected document never reaches documents_, so a later call for the course goes through
    // the check again.
    if (!document) throw wrongVersion();
    const std::lock_guard lock(mutex_);
    documents_[courseCode] = document;
    return document;
}

std::string OfficialSyllabusSource::reference(const KnowledgePoint& point, std::stop_token stop)
{
    const auto document = this->document(point.courseCode, stop);
    const std::lock_guard lock(mutex_);
    // A target requirement's own pages replace those of the point; the two lists are not combined.
    const auto& pages = point.targetRequirement ? point.targetRequirement->referencePages : point.referencePages;
    const int count = document->pageCount();
    // Each listed page brings the following one along, since text may run over. The set removes
    // overlaps and keeps page order: pages 4 and 5 of a 10-page document give 4, 5, 6, and page 9
    // gives only 9 because its successor is clamped to the last page.
    std::set<int> indices;
    for (const auto page : pages) {
        if (page < 0 || page >= count) continue;
        indices.insert(static_cast<int>(page));
        indices.insert(std::min(static_cast<int>(page) + 1, count - 1));
    }

    std::vector<std::string> blocks;
    for (const int index : indices) {
        if (index < 0 || index >= count) continue;
        // These points read just one column of the page, so that Core and Extended requirements do
        // not mix in the reference. The label tells the model which column it was given.
        if (point.courseCode == "0653" && point.targetRequirement) {
            const bool extended = point.targetRequirement->scope == CourseTier::extended;
            const auto text
                = document->columnText(index, extended ? SyllabusDocument::Column::right : SyllabusDocument::Column::left);
            if (!text || text->empty()) continue;
            blocks.push_back("Target " + point.syllabusID + " " + point.title + ". Reference page " + pageNumber(index) + ", "
                             + (extended ? "Extended" : "Core") + " column (Core left / Supplement right):\n" + *text);
        } else {
            const auto text = document->pageText(index);
            if (!text) continue;
            blocks.push_back("Reference page " + pageNumber(index) + ":\n" + *text);
        }
    }
    auto excerpt = joinedBlocks(blocks);
    // Reached with an empty excerpt when no listed page exists or none gave text.
    if (excerpt.empty() || !text::hasAtMostGraphemes(excerpt, maxReferenceCharacters))
        throw StudyError::service("考点参考资料缺失或过长。");
    return excerpt;
}

std::string OfficialSyllabusSource::assessment(const std::string& courseCode, std::stop_token stop)
{
    const auto document = this->document(courseCode, stop);
    const std::lock_guard lock(mutex_);
    std::vector<std::string> blocks;
    for (int index = firstAssessmentPage; index < document->pageCount(); ++index) {
        const auto text = document->pageText(index);
        if (!text || text->empty() || !assessmentPage(*text)) continue;
        blocks.push_back("Reference page " + pageNumber(index) + ":\n" + *text);
    }
    if (blocks.empty()) throw StudyError::service("无法读取官方试卷结构。");
    // The cut falls at the end, so the earliest matching pages survive.
    return text::graphemePrefix(joinedBlocks(blocks), maxAssessmentCharacters);
}

} // namespace learnkit
