/*
 * Puts off reading the key until the first request, then sends that request and later ones through
 * one HTTP client.
 */
#include "learnapp/controller/ai/stored_key_transport.hpp"

namespace learnapp {

StoredKeyTransport::StoredKeyTransport(learnkit::AIConfiguration configuration, std::function<std::string()> readKey)
    : configuration_(std::move(configuration)), readKey_(std::move(readKey))
{
}

const learnkit::AIHTTPClient& StoredKeyTransport::client() const
{
    const std::lock_guard guard(mutex_);
    // Built under the lock, so simultaneous first requests read the key once. If reading throws,
    // client_ stays empty and the next request tries again. Once built it is not replaced, so the
    // returned reference stays valid after the lock is released.
    if (!client_) client_.emplace(configuration_, readKey_());
    return *client_;
}

std::string StoredKeyTransport::complete(const std::string& system, const std::string& user, const std::string& model,
                                         const std::optional<learnkit::ModelImage>& image, std::stop_token stop) const
{
    return client().complete(system, user, model, image, std::move(stop));
}

std::string StoredKeyTransport::complete(const std::string& system, const std::string& user, const std::string& model,
                                         const std::optional<learnkit::ModelImage>& image, learnkit::AIOutputShape shape,
                                         std::stop_token stop) const
{
    return client().complete(system, user, model, image, shape, std::move(stop));
}

} // namespace learnapp
