#pragma once

#include "learnkit/support/json_fields.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace learnkit {

// One progress report of question or paper generation. Transient: compared, never stored.
struct PaperGenerationEvent {
    enum class Stage { syllabus, materials, writing, reviewing, retrying, ready, validating };

    Stage stage = Stage::syllabus;
    std::optional<std::string> slotID; // absent for the whole paper or a single practice question
    std::int64_t attempt = 1;          // counted from 1

    bool operator==(const PaperGenerationEvent&) const = default;
};

template <>
struct json::EnumNames<PaperGenerationEvent::Stage> {
    using Stage = PaperGenerationEvent::Stage;
    static constexpr std::array values{
        std::pair{Stage::syllabus, std::string_view("syllabus")},     std::pair{Stage::materials, std::string_view("materials")},
        std::pair{Stage::writing, std::string_view("writing")},       std::pair{Stage::reviewing, std::string_view("reviewing")},
        std::pair{Stage::retrying, std::string_view("retrying")},     std::pair{Stage::ready, std::string_view("ready")},
        std::pair{Stage::validating, std::string_view("validating")},
    };
};

inline std::string_view rawValue(PaperGenerationEvent::Stage stage) { return json::enumName(stage); }
inline std::optional<PaperGenerationEvent::Stage> generationStage(std::string_view raw)
{
    return json::enumFromName<PaperGenerationEvent::Stage>(raw);
}

} // namespace learnkit
