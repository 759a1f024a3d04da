#pragma once

#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/ai/ai_transport.hpp"
#include "learnkit/support/http.hpp"

#include <string>

namespace learnkit {

// The HTTP transport for both kinds of model service: OpenAI-compatible chat completions and the
// Ollama chat API. One POST per call to exactly the configured endpoint; redirects are refused.
// Every unusable answer becomes a StudyError::service; the key never appears in any error.
class AIHTTPClient : public AITransport {
public:
    static constexpr std::size_t maxImageBytes = 2'000'000;
    static constexpr std::size_t maxReplyBytes = 2'000'000;

    // `session` is for tests (an extra trusted authority); redirects are refused whatever it says.
    AIHTTPClient(AIConfiguration configuration, std::string apiKey, http::Session session = {});

    std::string complete(const std::string& system, const std::string& user, const std::string& model,
                         const std::optional<ModelImage>& image, std::stop_token stop) const override;
    std::string complete(const std::string& system, const std::string& user, const std::string& model,
                         const std::optional<ModelImage>& image, AIOutputShape shape, std::stop_token stop) const override;

    const AIConfiguration& configuration() const { return configuration_; }

private:
    std::string send(const std::string& system, const std::string& user, const std::string& model,
                     const std::optional<ModelImage>& image, std::optional<AIOutputShape> shape, std::stop_token stop) const;

    AIConfiguration configuration_;
    std::string apiKey_;
    http::Session session_;
};

} // namespace learnkit
