#pragma once

#include "learnkit/support/json_fields.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace learnkit {

// The kind of JSON object a model request expects back.
enum class AIOutputShape { connection, question, review, material, grade, report };

template <>
struct json::EnumNames<AIOutputShape> {
    static constexpr std::array values{
        std::pair{AIOutputShape::connection, std::string_view("connection")},
        std::pair{AIOutputShape::question, std::string_view("question")},
        std::pair{AIOutputShape::review, std::string_view("review")},
        std::pair{AIOutputShape::material, std::string_view("material")},
        std::pair{AIOutputShape::grade, std::string_view("grade")},
        std::pair{AIOutputShape::report, std::string_view("report")},
    };
};

inline std::string_view rawValue(AIOutputShape shape) { return json::enumName(shape); }
inline std::optional<AIOutputShape> outputShape(std::string_view raw) { return json::enumFromName<AIOutputShape>(raw); }

// The JSON Schema a strict-output request sends, mirroring the record the reply is decoded into.
// Every object in it requires all its properties and allows no others.
nlohmann::json schema(AIOutputShape shape);

} // namespace learnkit
