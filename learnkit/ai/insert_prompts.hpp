#pragma once

#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/rubric.hpp"

#include <cstdint>
#include <string>

namespace learnkit {

const std::string& insertSystemPrompt();
const std::string& repairSystemPrompt();

// A request for the complete insert; `request` counts from 1.
std::string insertUserText(const PaperBlueprint& blueprint, const std::string& assessment, int request,
                           const std::string& feedback);

struct PassageRepair {
    const Stimulus& passage;
    std::int64_t total; // body words of the whole draft
    std::int64_t lower; // the blueprint's word range
    std::int64_t upper;
};

// A request to rewrite one passage alone toward the middle of the range.
std::string repairUserText(const PassageRepair& repair, const std::string& feedback);

// What the next request is told about a rejected insert.
std::string rejectionFeedback(std::int64_t total, const PaperBlueprint& blueprint, bool idsValid, bool tablesValid,
                              bool structureValid);
std::string missedRepairFeedback(const std::string& passageID);

} // namespace learnkit
