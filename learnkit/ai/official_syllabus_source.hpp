#pragma once

#include "learnkit/ai/syllabus_cache.hpp"
#include "learnkit/ai/syllabus_document.hpp"
#include "learnkit/ai/syllabus_source.hpp"
#include "learnkit/support/http.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace learnkit {

// Syllabus text from the exam board's own PDFs: each course's document is downloaded once over
// HTTPS from the board's website, checked, cached as "<course>.pdf" in `cache` and parsed once
// per source. Nothing simplified stands in when the official text cannot be had. Safe to share
// between threads; calls are served one at a time except while a download is in flight.
class OfficialSyllabusSource : public SyllabusSource {
public:
    static constexpr std::size_t maxDownloadBytes = 15'000'000;

    // `session` is for tests (a trusted test authority, the board's host answered on loopback).
    explicit OfficialSyllabusSource(std::shared_ptr<SyllabusCache> cache, http::Session session = {});

    std::string reference(const KnowledgePoint& point, std::stop_token stop) override;
    std::string assessment(const std::string& courseCode, std::stop_token stop) override;

private:
    std::shared_ptr<SyllabusDocument> document(const std::string& courseCode, const std::stop_token& stop);
    std::string download(const std::string& url, const std::stop_token& stop) const;

    std::shared_ptr<SyllabusCache> cache_;
    http::Session session_;
    std::mutex mutex_; // guards documents_ and every use of a document
    std::map<std::string, std::shared_ptr<SyllabusDocument>> documents_;
};

} // namespace learnkit
