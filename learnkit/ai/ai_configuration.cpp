#include "learnkit/ai/ai_configuration.hpp"

#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

namespace learnkit {

const AIConfiguration& AIConfiguration::remotePreset()
{
    // The proxy's host is a deployment setting.
    static const AIConfiguration preset{
        false, AIServiceKind::compatible, "https://ai.focusdesk.app/v1/chat/completions", "gpt-5.5", "", true, true, "medium",
        true,
    };
    return preset;
}

http::Url AIConfiguration::validatedURL() const
{
    const auto refused = [] {
        return StudyError::service(
            "请输入模型名称和完整 API 地址；远程接口须用 HTTPS，本机可用 HTTP，地址不能含密码或查询参数。");
    };
    const auto url = http::parseUrl(endpoint);
    if (!url) throw refused();
    if (url->user || url->password || url->query || url->fragment) throw refused();
    if (text::isBlank(model)) throw refused();
    if (url->scheme == "https") return *url;
    // The parser writes an IPv6 host in brackets.
    const bool loopback = url->host == "localhost" || url->host == "127.0.0.1" || url->host == "[::1]";
    if (url->scheme == "http" && loopback) return *url;
    throw refused();
}

} // namespace learnkit
