#pragma once

#include "learnkit/ai/ai_output_shape.hpp"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace learnkit {

using ModelImage = std::vector<std::uint8_t>; // PNG bytes

// Carries one model request and brings back the bytes of one JSON object. Never retries, never
// streams. Implementations are safe to call from several threads at once.
class AITransport {
public:
    virtual ~AITransport() = default;

    virtual std::string complete(const std::string& system, const std::string& user, const std::string& model,
                                 const std::optional<ModelImage>& image, std::stop_token stop) const = 0;
    // Transports that know nothing of shapes answer without one.
    virtual std::string complete(const std::string& system, const std::string& user, const std::string& model,
                                 const std::optional<ModelImage>& image, AIOutputShape shape, std::stop_token stop) const
    {
        static_cast<void>(shape);
        return complete(system, user, model, image, std::move(stop));
    }
};

} // namespace learnkit
