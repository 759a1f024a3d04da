#pragma once

#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/ai/ai_transport.hpp"

#include <optional>
#include <string>
#include <string_view>

// The two wire dialects of a model request: the body sent, and the JSON object taken from a reply.
namespace learnkit::aiwire {

struct Prompt {
    const std::string& system;
    const std::string& user;
    const std::string& model;
    const std::optional<ModelImage>& image;
    std::optional<AIOutputShape> shape;
};

// The compact JSON body for the configuration's kind of service.
std::string requestBody(const AIConfiguration& configuration, const Prompt& prompt);

// The bytes of the JSON object the model wrote, from a 2xx reply body: the message content,
// trimmed and freed of a ```json fence. Throws StudyError::service or json::Error.
std::string replyObject(AIServiceKind kind, std::string_view body);

} // namespace learnkit::aiwire
