#pragma once

#include "learnkit/support/http.hpp"

#include <optional>
#include <string_view>

namespace learnkit {

// The membership service's base URL, trimmed and parsed: https, or http to a loopback host only ("127.0.0.1",
// "localhost", "::1", compared exactly); a host, and no user, password, query or fragment. Nothing when the text is
// not acceptable.
std::optional<http::Url> acceptedCloudEndpoint(std::string_view text);

} // namespace learnkit
