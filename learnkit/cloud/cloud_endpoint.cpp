#include "learnkit/cloud/cloud_endpoint.hpp"

#include "learnkit/support/text.hpp"

namespace learnkit {

namespace {

bool loopbackHost(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

} // namespace

std::optional<http::Url> acceptedCloudEndpoint(std::string_view address)
{
    auto url = http::parseUrl(text::trimmed(address));
    if (!url || url->user || url->password || url->query || url->fragment) return std::nullopt;
    // The parser lower-cases the scheme; only the exact lower-case spelling is accepted.
    if (!url->text.starts_with(url->scheme + "://")) return std::nullopt;
    if (url->scheme == "https") return url;
    if (url->scheme == "http" && loopbackHost(url->host)) return url;
    return std::nullopt;
}

} // namespace learnkit
