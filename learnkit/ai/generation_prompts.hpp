#pragma once

#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/generated.hpp"
#include "learnkit/records/knowledge_catalog.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace learnkit {

// What the two requests of reviewed question generation are built from, for one attempt.
struct GenerationPromptValues {
    const KnowledgePoint& target;
    const std::string& tierLabel;
    const std::string& reference;
    const std::optional<PaperBlueprint>& paper;
    const std::optional<ExamSlot>& slot;
    const std::vector<Stimulus>& shared;
};

const std::string& authorSystemPrompt();
const std::string& reviewerSystemPrompt();

// Throws what the JSON writer throws for a value it cannot write.
std::string authorUserText(const GenerationPromptValues& values, const std::string& seed, const std::string& feedback,
                           const std::optional<GeneratedDraft>& priorDraft);
std::string reviewerUserText(const GenerationPromptValues& values, const GeneratedDraft& candidate);

// The words of a stimulus's text (its title, table and plot never count), split at Unicode white space.
std::int64_t bodyWords(const Stimulus& stimulus);

} // namespace learnkit
