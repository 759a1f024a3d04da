#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// The one HTTP client of the core library (libcurl). Every request gets its own easy handle and
// connection. TLS certificates and host names are always verified, only http and https are spoken,
// proxies from the environment, cookies and .netrc are never used, and no text this layer produces
// carries a URL, a header or a body, so secrets cannot leak through it.
namespace learnkit::http {

// An absolute http(s)-style URL as the transport reads it. What a caller checks here is exactly
// what is connected to: the transport parses the text the same way.
struct Url {
    std::string text;   // as given
    std::string scheme; // lower case
    std::string host;
    std::optional<std::string> user; // present when the URL carries user information
    std::optional<std::string> password;
    std::optional<std::string> query;    // present when the URL has a "?" part, even an empty one
    std::optional<std::string> fragment; // likewise for "#"
};

// Nothing when the text is no absolute URL with a non-empty authority ("https:///x" and
// "https:/x" are refused although lenient parsers guess a host for them).
std::optional<Url> parseUrl(std::string_view text);

// The URL with a relative path placed below its own path: exactly one "/" joins them, whether or
// not the URL ends in one. The URL must carry no query or fragment (std::invalid_argument).
std::string appendingPath(const Url& base, std::string_view relativePath);

struct Header {
    std::string name;
    std::string value;
    bool operator==(const Header&) const = default;
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers; // nothing else is sent but Host, Accept and Content-Length
    std::string body;
    // Longest wait for the connection and longest stretch without any data moving.
    std::chrono::seconds timeout{60};
    // Longest time the whole exchange may take, redirects included, however steadily data moves:
    // a peer trickling bytes must not hold the request for as long as it likes.
    std::chrono::milliseconds deadline = std::chrono::minutes(5);
    // The reply body is refused as soon as its (cap + 1)-th byte arrives.
    std::size_t maxBodyBytes = 10'000'000;
};

// How a caller's requests are sent (what a platform "session" configures).
struct Session {
    // Refused redirects are not errors: the 3xx reply itself is returned.
    bool followRedirects = false;
    // Consulted for every redirect target before connecting to it; false refuses the redirect.
    std::function<bool(const Url& target)> allowRedirect;
    int maxRedirects = 10;
    // For tests only: one more PEM certificate authority trusted besides the system's. There is
    // deliberately no way to switch verification off.
    std::filesystem::path extraCertificateAuthority;
    // For tests only: "HOST:PORT:CONNECT-HOST:CONNECT-PORT" rules (libcurl's connect-to form), so a
    // fixed production host can be answered by a fake peer on the loopback address.
    std::vector<std::string> connectTo;
};

struct Response {
    long status = 0;
    Url url; // the URL that produced this reply (after any followed redirects)
    std::vector<Header> headers;
    std::string body;

    // First header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

class Error : public std::runtime_error {
public:
    enum class Kind { invalidRequest, connection, certificate, timeout, tooLarge, tooManyRedirects, failed };

    Error(Kind kind, std::optional<long> status = std::nullopt, std::optional<std::uint64_t> announcedBytes = std::nullopt);

    Kind kind() const noexcept { return kind_; }
    // The HTTP status of the reply being received when the failure happened, if one had begun.
    std::optional<long> status() const noexcept { return status_; }
    // For a reply refused as too large: the body length its Content-Length announced, if it sent one.
    std::optional<std::uint64_t> announcedBytes() const noexcept { return announcedBytes_; }

private:
    Kind kind_;
    std::optional<long> status_;
    std::optional<std::uint64_t> announcedBytes_;
};

// Sends the request and waits for the whole reply, following redirects as the session says.
// Throws Error, or Cancelled once `stop` is requested (checked while connecting and receiving).
Response send(const Request& request, const Session& session, std::stop_token stop = {});

} // namespace learnkit::http
