#pragma once

#include "learnkit/support/http.hpp"
#include "learnkit/support/json_fields.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace learnkit {

// Which request and reply format the model service speaks. The raw values are also the labels
// the settings show.
enum class AIServiceKind { compatible, ollama };

inline constexpr std::array<AIServiceKind, 2> allServiceKinds{AIServiceKind::compatible, AIServiceKind::ollama};

template <>
struct json::EnumNames<AIServiceKind> {
    static constexpr std::array values{std::pair{AIServiceKind::compatible, std::string_view("OpenAI 兼容接口")},
                                       std::pair{AIServiceKind::ollama, std::string_view("本机 Ollama")}};
};

inline std::string_view rawValue(AIServiceKind kind) { return json::enumName(kind); }
inline std::optional<AIServiceKind> serviceKind(std::string_view raw) { return json::enumFromName<AIServiceKind>(raw); }

// Which model service the system talks to and how.
struct AIConfiguration {
    bool enabled = false;
    AIServiceKind kind = AIServiceKind::compatible;
    std::string endpoint; // the complete chat URL, not a base
    std::string model;
    std::string reviewerModel; // empty: the same as `model`
    bool autoGrade = false;
    bool vision = false;
    std::optional<std::string> reasoningEffort;
    std::optional<bool> strictOutput;

    // The hosted AI proxy, switched off until the user enables it.
    static const AIConfiguration& remotePreset();

    // The reviewer model when it has any character at all (blanks count), else the author model.
    const std::string& reviewModel() const { return reviewerModel.empty() ? model : reviewerModel; }
    // The endpoint as the transport will connect to it, or StudyError::service: a model name, no
    // credentials, query or fragment, and HTTPS unless plain HTTP stays on this machine.
    http::Url validatedURL() const;

    bool operator==(const AIConfiguration&) const = default;
};

template <class V>
void fields(V& v, AIConfiguration& c)
{
    v("enabled", c.enabled);
    v("kind", c.kind);
    v("endpoint", c.endpoint);
    v("model", c.model);
    v("reviewerModel", c.reviewerModel);
    v("autoGrade", c.autoGrade);
    v("vision", c.vision);
    v("reasoningEffort", c.reasoningEffort);
    v("strictOutput", c.strictOutput);
}

} // namespace learnkit
