#include "learnkit/support/http.hpp"

#include "learnkit/support/cancellation.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

namespace learnkit::http {

namespace {

struct CurlFree {
    void operator()(char* p) const { curl_free(p); }
};
struct UrlHandleFree {
    void operator()(CURLU* p) const { curl_url_cleanup(p); }
};
struct EasyFree {
    void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
struct ListFree {
    void operator()(curl_slist* p) const { curl_slist_free_all(p); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;
using StringList = std::unique_ptr<curl_slist, ListFree>;

void append(StringList& list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) throw std::bad_alloc();
    static_cast<void>(list.release()); // `grown` is the same list, now one longer
    list.reset(grown);
}

void initialiseOnce()
{
    // Must run before any other thread uses libcurl; a function-local static makes it once-only.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) throw Error(Error::Kind::failed);
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::optional<std::string> urlPart(CURLU* handle, CURLUPart part, unsigned flags = 0)
{
    char* raw = nullptr;
    if (curl_url_get(handle, part, &raw, flags) != CURLUE_OK) return std::nullopt;
    const std::unique_ptr<char, CurlFree> owned(raw);
    return std::string(raw);
}

// An authority must follow "scheme://": libcurl alone would guess a host for "https:///x".
bool hasAuthority(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const auto rest = text.substr(colon + 1);
    return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
}

struct ParsedUrl {
    UrlHandle handle;
    Url url;
};

std::optional<ParsedUrl> parse(std::string_view text)
{
    initialiseOnce();
    if (!hasAuthority(text)) return std::nullopt;
    UrlHandle handle(curl_url());
    if (!handle) throw std::bad_alloc();
    if (curl_url_set(handle.get(), CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    auto scheme = urlPart(handle.get(), CURLUPART_SCHEME);
    auto host = urlPart(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    Url url{std::string(text),
            std::move(*scheme),
            std::move(*host),
            urlPart(handle.get(), CURLUPART_USER),
            urlPart(handle.get(), CURLUPART_PASSWORD),
            urlPart(handle.get(), CURLUPART_QUERY),
            urlPart(handle.get(), CURLUPART_FRAGMENT)};
    // libcurl drops an empty "?" or "#"; they still count as written.
    const auto beforeFragment = text.substr(0, text.find('#'));
    if (!url.query && beforeFragment.find('?') != std::string_view::npos) url.query = "";
    if (!url.fragment && text.find('#') != std::string_view::npos) url.fragment = "";
    return ParsedUrl{std::move(handle), std::move(url)};
}

bool isWebScheme(const Url& url) { return url.scheme == "http" || url.scheme == "https"; }

bool sameOrigin(CURLU* a, CURLU* b)
{
    const auto part = [](CURLU* h, CURLUPart p) { return urlPart(h, p, CURLU_DEFAULT_PORT).value_or(""); };
    return part(a, CURLUPART_SCHEME) == part(b, CURLUPART_SCHEME)
           && equalIgnoringCase(part(a, CURLUPART_HOST), part(b, CURLUPART_HOST))
           && part(a, CURLUPART_PORT) == part(b, CURLUPART_PORT);
}

bool validToken(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
               || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

// A value with a line break or NUL would smuggle further header lines into the request.
bool validHeaderValue(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// One request on the way to the final reply: the original, or one made by following a redirect.
struct Hop {
    std::string method;
    ParsedUrl target;
    std::vector<Header> headers;
    const std::string* body; // nullptr: no body
};

// What the callbacks of one transfer share.
struct Transfer {
    std::stop_token stop;
    std::size_t maxBodyBytes;
    std::string body;
    std::vector<Header> headers;
    bool overCap = false;
    bool cancelled = false;
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const auto length = size * count;
    if (length > transfer.maxBodyBytes - transfer.body.size()) {
        transfer.overCap = true;
        return 0; // anything but `length` aborts the transfer
    }
    transfer.body.append(data, length);
    return length;
}

std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const auto length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        transfer.headers.clear(); // a new (possibly interim 1xx) reply starts
        return length;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    transfer.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    return length;
}

int reportProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (!transfer.stop.stop_requested()) return 0;
    transfer.cancelled = true;
    return 1;
}

CURLcode trustExtraAuthority(CURL*, void* sslContext, void* user)
{
    const auto& file = *static_cast<const std::filesystem::path*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    return X509_STORE_load_file(store, file.c_str()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

Error::Kind failureKind(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return Error::Kind::timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return Error::Kind::connection;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR: return Error::Kind::certificate;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return Error::Kind::invalidRequest;
    default: return Error::Kind::failed;
    }
}

template <class T>
void set(CURL* easy, CURLoption option, T value)
{
    if (curl_easy_setopt(easy, option, value) != CURLE_OK) throw Error(Error::Kind::invalidRequest);
}

Response perform(const Hop& hop, const Request& request, const Session& session, const std::stop_token& stop,
                 std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw Error(Error::Kind::timeout);

    const std::unique_ptr<CURL, EasyFree> owner(curl_easy_init());
    CURL* easy = owner.get();
    if (!easy) throw std::bad_alloc();

    set(easy, CURLOPT_CURLU, hop.target.handle.get());
    set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_FOLLOWLOCATION, 0L); // redirects are followed here, after checking each target
    set(easy, CURLOPT_PROXY, "");          // never a proxy from the environment
    set(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    set(easy, CURLOPT_NOSIGNAL, 1L);
    // "localhost" is this machine whatever a resolver says: a plain-HTTP local endpoint must
    // never travel over the network.
    StringList resolve;
    if (equalIgnoringCase(hop.target.url.host, "localhost")) {
        const auto port = urlPart(hop.target.handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("80");
        append(resolve, "localhost:" + port + ":127.0.0.1,[::1]");
        set(easy, CURLOPT_RESOLVE, resolve.get());
    }
    StringList connectTo;
    for (const auto& rule : session.connectTo) append(connectTo, rule);
    if (connectTo) set(easy, CURLOPT_CONNECT_TO, connectTo.get());
    const long seconds = static_cast<long>(std::max<std::chrono::seconds::rep>(1, request.timeout.count()));
    set(easy, CURLOPT_CONNECTTIMEOUT, seconds);
    set(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    set(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    if (!session.extraCertificateAuthority.empty()) {
        set(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L); // the extra authority must not leak into a shared store
        set(easy, CURLOPT_SSL_CTX_FUNCTION, &trustExtraAuthority);
        set(easy, CURLOPT_SSL_CTX_DATA, &session.extraCertificateAuthority);
    }

    if (hop.method == "HEAD") {
        set(easy, CURLOPT_NOBODY, 1L);
    } else if (hop.method == "GET" && !hop.body) {
        set(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (hop.body) {
            set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body->size()));
            set(easy, CURLOPT_POSTFIELDS, hop.body->data());
        }
        set(easy, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    }

    StringList list;
    bool contentType = false;
    for (const auto& header : hop.headers) {
        contentType = contentType || equalIgnoringCase(header.name, "Content-Type");
        append(list, header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    if (hop.body && !contentType) append(list, "Content-Type:"); // no made-up form type
    append(list, "Expect:");
    set(easy, CURLOPT_HTTPHEADER, list.get());

    Transfer transfer{stop, request.maxBodyBytes, {}, {}, false, false};
    set(easy, CURLOPT_WRITEFUNCTION, &receiveBody);
    set(easy, CURLOPT_WRITEDATA, &transfer);
    set(easy, CURLOPT_HEADERFUNCTION, &receiveHeader);
    set(easy, CURLOPT_HEADERDATA, &transfer);
    set(easy, CURLOPT_NOPROGRESS, 0L);
    set(easy, CURLOPT_XFERINFOFUNCTION, &reportProgress);
    set(easy, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (transfer.cancelled) throw Cancelled{};
    if (code != CURLE_OK) {
        const auto replyStatus = status > 0 ? std::optional<long>(status) : std::nullopt;
        if (!transfer.overCap) throw Error(failureKind(code), replyStatus);
        curl_off_t announced = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        throw Error(Error::Kind::tooLarge, replyStatus,
                    announced >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(announced)) : std::nullopt);
    }

    Response response{status, hop.target.url, std::move(transfer.headers), std::move(transfer.body)};
    return response;
}

// Where a 3xx reply points, as libcurl resolves its Location against the request URL.
std::optional<std::string> redirectTarget(const Hop& hop, const Response& response)
{
    if (response.status < 300 || response.status > 399) return std::nullopt;
    const auto location = response.header("Location");
    if (!location) return std::nullopt;
    UrlHandle resolved(curl_url_dup(hop.target.handle.get()));
    if (!resolved) throw std::bad_alloc();
    if (curl_url_set(resolved.get(), CURLUPART_URL, location->c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return urlPart(resolved.get(), CURLUPART_URL);
}

// The request a followed redirect makes: 303, and 301/302 after a POST, become a GET without body;
// credentials never travel to another origin.
Hop redirected(const Hop& hop, long status, ParsedUrl target)
{
    Hop next{hop.method, std::move(target), hop.headers, hop.body};
    if ((status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST")) {
        next.method = "GET";
        next.body = nullptr;
        std::erase_if(next.headers, [](const Header& h) { return equalIgnoringCase(h.name, "Content-Type"); });
    }
    if (!sameOrigin(hop.target.handle.get(), next.target.handle.get()))
        std::erase_if(next.headers, [](const Header& h) { return equalIgnoringCase(h.name, "Authorization"); });
    return next;
}

const char* describe(Error::Kind kind)
{
    switch (kind) {
    case Error::Kind::invalidRequest: return "网络请求的地址或参数无效。";
    case Error::Kind::connection: return "无法连接到服务器，请检查网络。";
    case Error::Kind::certificate: return "无法建立安全连接：服务器证书未通过验证。";
    case Error::Kind::timeout: return "网络请求超时。";
    case Error::Kind::tooLarge: return "服务器回复超过大小上限。";
    case Error::Kind::tooManyRedirects: return "服务器重定向次数过多。";
    case Error::Kind::failed: break;
    }
    return "网络请求失败。";
}

} // namespace

Error::Error(Kind kind, std::optional<long> status, std::optional<std::uint64_t> announcedBytes)
    : std::runtime_error(describe(kind)), kind_(kind), status_(status), announcedBytes_(announcedBytes)
{
}

std::optional<Url> parseUrl(std::string_view text)
{
    auto parsed = parse(text);
    if (!parsed) return std::nullopt;
    return std::move(parsed->url);
}

std::string appendingPath(const Url& base, std::string_view relativePath)
{
    if (base.query || base.fragment) throw std::invalid_argument("appendingPath: URL has a query or fragment");
    while (relativePath.starts_with('/')) relativePath.remove_prefix(1);
    std::string joined = base.text;
    if (!joined.ends_with('/')) joined += '/';
    joined += relativePath;
    return joined;
}

std::optional<std::string> Response::header(std::string_view name) const
{
    for (const auto& h : headers)
        if (equalIgnoringCase(h.name, name)) return h.value;
    return std::nullopt;
}

Response send(const Request& request, const Session& session, std::stop_token stop)
{
    throwIfCancelled(stop);
    auto target = parse(request.url);
    if (!target || !isWebScheme(target->url) || !validToken(request.method)) throw Error(Error::Kind::invalidRequest);
    for (const auto& header : request.headers)
        if (!validToken(header.name) || !validHeaderValue(header.value)) throw Error(Error::Kind::invalidRequest);

    const bool hasBody
        = !request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    Hop hop{request.method, std::move(*target), request.headers, hasBody ? &request.body : nullptr};
    const auto deadline = std::chrono::steady_clock::now() + request.deadline;
    for (int redirects = 0;; ++redirects) {
        auto response = perform(hop, request, session, stop, deadline);
        if (!session.followRedirects) return response;
        const auto location = redirectTarget(hop, response);
        if (!location) return response;
        auto next = parse(*location);
        if (!next || !isWebScheme(next->url) || (session.allowRedirect && !session.allowRedirect(next->url))) return response;
        if (redirects >= session.maxRedirects) throw Error(Error::Kind::tooManyRedirects, response.status);
        hop = redirected(hop, response.status, std::move(*next));
    }
}

} // namespace learnkit::http
