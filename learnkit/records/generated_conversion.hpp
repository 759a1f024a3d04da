#pragma once

#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/records/question.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

// Turns a reviewed AI draft into a question for the point, or throws StudyError with the reason it is refused.
// The question id derives from what the student sees, so a repeated draft gets the same id.
Question question(const GeneratedDraft& draft, const KnowledgePoint& point, CourseTier tier,
                  const std::optional<std::string>& component, const std::string& model, const std::string& reviewer,
                  const ContentReview& review, std::string_view reference, const std::vector<Stimulus>& shared);

} // namespace learnkit
