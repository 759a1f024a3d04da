/*
 * Turns a prompt into the request body of one of two chat dialects, and reduces a reply in the
 * same dialect to the JSON object the model wrote. The service kind selects the dialect in both
 * directions, so a reply must be read with the kind its request was built for. Replies are checked
 * for completion before their content is read.
 */
#include "learnkit/ai/ai_wire_format.hpp"

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

namespace learnkit::aiwire {

namespace {

using Json = nlohmann::json;

// Callers dereference prompt.shape only after this returns true.
bool strictShape(const AIConfiguration& configuration, const Prompt& prompt)
{
    return configuration.strictOutput.value_or(false) && prompt.shape.has_value();
}

Json compatibleBody(const AIConfiguration& configuration, const Prompt& prompt)
{
    Json user = {{"role", "user"}, {"content", prompt.user}};
    if (prompt.image) {
        const auto url = "data:image/png;base64," + base64Encode(*prompt.image);
        // With an image the content becomes a list of parts, so the text is repeated as the first
        // part.
        user["content"]
            = Json::array({{{"type", "text"}, {"text", prompt.user}}, {{"type", "image_url"}, {"image_url", {{"url", url}}}}});
    }
    Json body = {{"model", prompt.model},
                 {"stream", false},
                 {"messages", Json::array({{{"role", "system"}, {"content", prompt.system}}, std::move(user)})}};
    if (strictShape(configuration, prompt)) {
        body["response_format"]
            = {{"type", "json_schema"},
               {"json_schema", {{"name", rawValue(*prompt.shape)}, {"strict", true}, {"schema", schema(*prompt.shape)}}}};
    } else {
        body["response_format"] = {{"type", "json_object"}};
    }
    // An empty effort counts as unset and the key is left out.
    if (configuration.reasoningEffort && !configuration.reasoningEffort->empty())
        body["reasoning_effort"] = *configuration.reasoningEffort;
    return body;
}

Json ollamaBody(const AIConfiguration& configuration, const Prompt& prompt)
{
    Json user = {{"role", "user"}, {"content", prompt.user}};
    // Here the image is bare base64 next to the content, without the data URL prefix of the other
    // dialect.
    if (prompt.image) user["images"] = Json::array({base64Encode(*prompt.image)});
    Json body = {{"model", prompt.model},
                 {"stream", false},
                 {"messages", Json::array({{{"role", "system"}, {"content", prompt.system}}, std::move(user)})},
                 {"think", false},
                 {"options", {{"temperature", 0.25}, {"num_ctx", 32768}, {"num_predict", 10000}}}};
    // The format is either a schema object or the plain string "json"; wrapping the string gives
    // both branches one type.
    body["format"] = strictShape(configuration, prompt) ? schema(*prompt.shape) : Json("json");
    return body;
}

StudyError incompleteJSON() { return StudyError::service("模型未返回完整 JSON，保留当前状态。"); }
StudyError outputLimit() { return StudyError::service("模型输出未完成，请提高服务输出限额。"); }
StudyError emptyContent() { return StudyError::service("模型返回空内容。"); }
StudyError invalidJSON() { return StudyError::service("模型未返回有效 JSON，未采用此结果。"); }

// Returns null for a missing member or a non-object, so lookups need no exceptions. A member
// holding JSON null still gives a pointer, hence the type checks in the callers. The pointer lives
// as long as the object.
const Json* member(const Json& object, std::string_view name)
{
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// The "content" string of the reply's message object.
const std::string& messageContent(const Json* message)
{
    const Json* content = message ? member(*message, "content") : nullptr;
    if (!content || !content->is_string()) throw emptyContent();
    return content->get_ref<const std::string&>();
}

const std::string& compatibleContent(const Json& reply)
{
    const Json* choices = member(reply, "choices");
    if (!choices || !choices->is_array() || choices->empty()) throw incompleteJSON();
    // One malformed choice rejects the reply, though only the first is used.
    for (const auto& choice : *choices)
        if (!choice.is_object()) throw incompleteJSON();
    const Json& first = choices->front();
    const Json* finish = member(first, "finish_reason");
    // A missing reason, or another one such as "length", means the text may be cut off.
    if (!finish || !finish->is_string() || *finish != "stop") throw incompleteJSON();
    return messageContent(member(first, "message"));
}

const std::string& ollamaContent(const Json& reply)
{
    const Json* done = member(reply, "done");
    if (!done || !done->is_boolean() || !done->get<bool>()) throw outputLimit();
    const Json* reason = member(reply, "done_reason");
    // done_reason is optional: its absence is accepted, and only "length" refuses a reply already
    // marked done.
    if (reason && reason->is_string() && *reason == "length") throw outputLimit();
    return messageContent(member(reply, "message"));
}

} // namespace

std::string requestBody(const AIConfiguration& configuration, const Prompt& prompt)
{
    const Json body
        = configuration.kind == AIServiceKind::ollama ? ollamaBody(configuration, prompt) : compatibleBody(configuration, prompt);
    // Invalid UTF-8 is replaced instead of making dump throw; other non-ASCII text stays
    // unescaped.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string replyObject(AIServiceKind kind, std::string_view body)
{
    // A malformed envelope surfaces as json::Error, unlike malformed model text, which becomes a
    // StudyError below.
    const Json reply = json::parse(body);
    if (!reply.is_object() && !reply.is_array()) json::fail("expected an object or an array");
    const auto& content = kind == AIServiceKind::ollama ? ollamaContent(reply) : compatibleContent(reply);

    auto text = text::trimmed(content);
    if (text.empty()) throw emptyContent();
    constexpr std::string_view opening = "```json\n", closing = "```";
    // The fences take 8 and 3 bytes, so the size test keeps the subtraction from wrapping. A
    // fenced text of 19 bytes leaves 8, trimmed again for the newline before the closing fence.
    if (text.size() >= opening.size() + closing.size() && text.starts_with(opening) && text.ends_with(closing))
        text = text::trimmed(std::string_view(text).substr(opening.size(), text.size() - opening.size() - closing.size()));
    try {
        // Parsing only proves that the text is one complete object; the text itself is returned.
        if (!json::parse(text).is_object()) throw invalidJSON();
    } catch (const json::Error&) {
        throw invalidJSON();
    }
    return text;
}

} // namespace learnkit::aiwire
