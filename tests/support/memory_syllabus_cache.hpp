/*
 * Keeps documents in a mutex-guarded map, so code that needs a `SyllabusCache` runs without files.
 * `read` and `write` serve that code through the interface, while `document` and `clear` let a
 * test look into or empty the same map.
 */
#pragma once

#include "learnkit/ai/syllabus_cache.hpp"

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace testsupport {

// Syllabus documents kept in memory, for the core tests (the data folder's cache is the application's).
class MemorySyllabusCache final : public learnkit::SyllabusCache {
public:
    std::optional<std::string> read(const std::string& name, std::size_t maxBytes) override
    {
        const std::lock_guard lock(mutex_);
        const auto found = documents_.find(name);
        if (found == documents_.end()) return std::nullopt;
        // A document of exactly `maxBytes` is returned and one byte more throws, so an oversized
        // entry is distinct from a missing one, which gives nullopt.
        if (found->second.size() > maxBytes) throw std::length_error("cached document over the cap");
        return found->second;
    }
    void write(const std::string& name, std::string_view bytes) override
    {
        const std::lock_guard lock(mutex_);
        documents_[name] = std::string(bytes);
    }

    std::optional<std::string> document(const std::string& name)
    {
        const std::lock_guard lock(mutex_);
        const auto found = documents_.find(name);
        return found == documents_.end() ? std::nullopt : std::optional(found->second);
    }
    void clear()
    {
        const std::lock_guard lock(mutex_);
        documents_.clear();
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> documents_;
};

} // namespace testsupport
