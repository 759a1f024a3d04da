/*
 * Checks the JSON schemas that tell a model which output to produce. Small schemas are compared in
 * full, while a recursive walk confirms for the larger ones that their objects are closed and list
 * their properties as required. Parsed values are compared, so the order of members is free but
 * the order inside arrays counts.
 */
#include "learnkit/ai/ai_output_shape.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace learnkit {
namespace {

using Json = nlohmann::json;

// Every object schema, however deeply nested, requires exactly its sorted properties and no others.
void expectClosedObjects(const Json& schema, const std::string& where)
{
    if (schema.is_object() && schema.contains("properties")) {
        std::vector<std::string> keys;
        for (const auto& [key, ignored] : schema["properties"].items()) keys.push_back(key);
        std::ranges::sort(keys);
        EXPECT_EQ(schema["required"], Json(keys)) << where;
        EXPECT_EQ(schema["additionalProperties"], false) << where;
        EXPECT_EQ(schema["type"], "object") << where;
        // Four members means the three checked above plus properties, so a stray keyword such as a
        // description fails here.
        EXPECT_EQ(schema.size(), 4U) << where;
        for (const auto& [key, property] : schema["properties"].items()) expectClosedObjects(property, where + "." + key);
    }
    // An array has items but no properties, so it needs its own step; the path then gains
    // brackets, as in rubric[].marks.
    if (schema.is_object() && schema.contains("items")) expectClosedObjects(schema["items"], where + "[]");
}

TEST(AIOutputShapeTest, SmallSchemasAreExactlyAsSent)
{
    EXPECT_EQ(schema(AIOutputShape::connection),
              Json::parse(
                  R"({"type":"object","properties":{"ok":{"type":"boolean"}},"required":["ok"],"additionalProperties":false})"));
    EXPECT_EQ(
        schema(AIOutputShape::report),
        Json::parse(
            R"({"type":"object","properties":{"paragraphs":{"type":"array","items":{"type":"object","properties":{"factID":{"type":"string"},"suggestion":{"type":"string"}},"required":["factID","suggestion"],"additionalProperties":false}}},"required":["paragraphs"],"additionalProperties":false})"));
}

TEST(AIOutputShapeTest, EveryObjectIsClosedAndRequiresAllItsPropertiesInOrder)
{
    // Walks the enum's own name table, so a shape added there is covered without a change here,
    // and its name must map back to it.
    for (const auto& [shape, name] : json::EnumNames<AIOutputShape>::values) {
        expectClosedObjects(schema(shape), std::string(name));
        EXPECT_EQ(outputShape(name), shape);
    }
    EXPECT_EQ(outputShape("Question"), std::nullopt);

    const auto question = schema(AIOutputShape::question);
    EXPECT_EQ(
        question["required"],
        Json::parse(
            R"(["answer","correctIndex","drawingAllowed","explanation","kind","knowledgeIDs","options","points","prompt","rubric","stimuli","tolerance","unit"])"));
    EXPECT_EQ(question["properties"]["kind"], Json::parse(R"({"type":"string","enum":["written","numeric","multipleChoice"]})"));
    // Properties have to be listed as required, so a value that may be absent is expressed by also
    // allowing null.
    EXPECT_EQ(question["properties"]["answer"], Json::parse(R"({"type":["number","null"]})"));
    EXPECT_EQ(question["properties"]["unit"], Json::parse(R"({"type":["string","null"]})"));
    EXPECT_EQ(question["properties"]["knowledgeIDs"], Json::parse(R"({"type":"array","items":{"type":"string"}})"));
    const auto& criterion = question["properties"]["rubric"]["items"];
    // The same name is nullable inside a criterion, though the question's own list above must be
    // an array.
    EXPECT_EQ(criterion["properties"]["knowledgeIDs"], Json::parse(R"({"type":["array","null"],"items":{"type":"string"}})"));
    const auto& stimulus = question["properties"]["stimuli"]["items"];
    EXPECT_EQ(stimulus["required"], Json::parse(R"(["id","plot","table","text","title","xLabel","yLabel"])"));
    EXPECT_EQ(stimulus["properties"]["table"],
              Json::parse(R"({"type":"array","items":{"type":"array","items":{"type":"string"}}})"));
    EXPECT_EQ(stimulus["properties"]["plot"]["items"]["required"], Json::parse(R"(["x","y"])"));

    EXPECT_EQ(
        schema(AIOutputShape::review)["required"],
        Json::parse(
            R"(["accepted","answerVerified","concerns","examDemandAppropriate","rationale","rubricVerified","syllabusAligned"])"));
    EXPECT_EQ(schema(AIOutputShape::grade)["required"], Json::parse(R"(["awards","confidence","feedback","needsReview"])"));
    EXPECT_EQ(schema(AIOutputShape::grade)["properties"]["awards"]["items"]["required"],
              Json::parse(R"(["criterionID","evidence","feedback","marks"])"));
    // Material and question use an equal stimulus schema, so a change to one has to be made for
    // both.
    EXPECT_EQ(schema(AIOutputShape::material)["properties"]["stimuli"]["items"], stimulus);
}

} // namespace
} // namespace learnkit
