#pragma once

#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/ai/ai_http_client.hpp"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace learnapp {

// The model service transport with a key that is read when the first request is sent, on the thread
// that sends it: the keyring never holds up the thread that built the engine. A failed read fails
// that request and is tried again with the next one.
class StoredKeyTransport final : public learnkit::AITransport {
public:
    StoredKeyTransport(learnkit::AIConfiguration configuration, std::function<std::string()> readKey);

    std::string complete(const std::string& system, const std::string& user, const std::string& model,
                         const std::optional<learnkit::ModelImage>& image, std::stop_token stop) const override;
    std::string complete(const std::string& system, const std::string& user, const std::string& model,
                         const std::optional<learnkit::ModelImage>& image, learnkit::AIOutputShape shape,
                         std::stop_token stop) const override;

private:
    const learnkit::AIHTTPClient& client() const;

    learnkit::AIConfiguration configuration_;
    std::function<std::string()> readKey_;
    mutable std::mutex mutex_;
    mutable std::optional<learnkit::AIHTTPClient> client_;
};

} // namespace learnapp
