#pragma once

#include "learnkit/records/knowledge_catalog.hpp"

#include <stop_token>
#include <string>

namespace learnkit {

// Where the engine reads official syllabus text. Errors pass through the engine unchanged.
class SyllabusSource {
public:
    virtual ~SyllabusSource() = default;

    // The syllabus excerpt a question for this point must keep to.
    virtual std::string reference(const KnowledgePoint& point, std::stop_token stop) = 0;
    // The section of the course syllabus that describes how it is examined.
    virtual std::string assessment(const std::string& courseCode, std::stop_token stop) = 0;
};

} // namespace learnkit
