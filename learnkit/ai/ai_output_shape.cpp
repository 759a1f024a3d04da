#include "learnkit/ai/ai_output_shape.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace learnkit {

namespace {

using Json = nlohmann::json;

Json object(Json properties)
{
    std::vector<std::string> required;
    for (const auto& [name, ignored] : properties.items()) required.push_back(name);
    std::ranges::sort(required); // plain byte order: every key is ASCII
    return {{"type", "object"}, {"properties", std::move(properties)}, {"required", required}, {"additionalProperties", false}};
}

Json type(std::string_view name) { return {{"type", name}}; }
Json nullable(std::string_view name) { return {{"type", Json::array({name, "null"})}}; }
Json arrayOf(Json items) { return {{"type", "array"}, {"items", std::move(items)}}; }
Json nullableArrayOf(Json items) { return {{"type", Json::array({"array", "null"})}, {"items", std::move(items)}}; }

Json criterion()
{
    return object({{"id", type("string")},
                   {"objective", type("string")},
                   {"marks", type("number")},
                   {"requirement", type("string")},
                   {"expected", type("string")},
                   {"knowledgeIDs", nullableArrayOf(type("string"))}});
}

Json stimulus()
{
    return object({{"id", type("string")},
                   {"title", type("string")},
                   {"text", type("string")},
                   {"table", arrayOf(arrayOf(type("string")))},
                   {"plot", arrayOf(object({{"x", type("number")}, {"y", type("number")}}))},
                   {"xLabel", type("string")},
                   {"yLabel", type("string")}});
}

Json award()
{
    return object(
        {{"criterionID", type("string")}, {"marks", type("number")}, {"evidence", type("string")}, {"feedback", type("string")}});
}

} // namespace

nlohmann::json schema(AIOutputShape shape)
{
    switch (shape) {
    case AIOutputShape::connection: return object({{"ok", type("boolean")}});
    case AIOutputShape::question:
        return object({{"prompt", type("string")},
                       {"kind", {{"type", "string"}, {"enum", Json::array({"written", "numeric", "multipleChoice"})}}},
                       {"options", arrayOf(type("string"))},
                       {"correctIndex", type("integer")},
                       {"answer", nullable("number")},
                       {"tolerance", nullable("number")},
                       {"unit", nullable("string")},
                       {"explanation", type("string")},
                       {"points", type("number")},
                       {"knowledgeIDs", arrayOf(type("string"))},
                       {"rubric", arrayOf(criterion())},
                       {"stimuli", arrayOf(stimulus())},
                       {"drawingAllowed", type("boolean")}});
    case AIOutputShape::review:
        return object({{"accepted", type("boolean")},
                       {"syllabusAligned", type("boolean")},
                       {"answerVerified", type("boolean")},
                       {"examDemandAppropriate", type("boolean")},
                       {"rubricVerified", type("boolean")},
                       {"concerns", arrayOf(type("string"))},
                       {"rationale", type("string")}});
    case AIOutputShape::material: return object({{"stimuli", arrayOf(stimulus())}});
    case AIOutputShape::grade:
        return object({{"awards", arrayOf(award())},
                       {"feedback", type("string")},
                       {"confidence", type("number")},
                       {"needsReview", type("boolean")}});
    case AIOutputShape::report:
        return object({{"paragraphs", arrayOf(object({{"factID", type("string")}, {"suggestion", type("string")}}))}});
    }
    return {};
}

} // namespace learnkit
