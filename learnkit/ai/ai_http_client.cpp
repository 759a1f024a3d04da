#include "learnkit/ai/ai_http_client.hpp"

#include "learnkit/ai/ai_wire_format.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/user_agent.hpp"

#include <chrono>

namespace learnkit {

namespace {

StudyError keyOrImageRefused() { return StudyError::service("模型密钥或图像设置无效。作图批改需要启用视觉模型。"); }

StudyError statusRefused(long status)
{
    return StudyError::service("模型服务请求失败（" + std::to_string(status) + "），请检查地址、密钥、模型或服务限额。");
}

} // namespace

AIHTTPClient::AIHTTPClient(AIConfiguration configuration, std::string apiKey, http::Session session)
    : configuration_(std::move(configuration)), apiKey_(std::move(apiKey)), session_(std::move(session))
{
    session_.followRedirects = false; // a redirect reply is refused by its status
}

std::string AIHTTPClient::complete(const std::string& system, const std::string& user, const std::string& model,
                                   const std::optional<ModelImage>& image, std::stop_token stop) const
{
    return send(system, user, model, image, std::nullopt, std::move(stop));
}

std::string AIHTTPClient::complete(const std::string& system, const std::string& user, const std::string& model,
                                   const std::optional<ModelImage>& image, AIOutputShape shape, std::stop_token stop) const
{
    return send(system, user, model, image, shape, std::move(stop));
}

std::string AIHTTPClient::send(const std::string& system, const std::string& user, const std::string& model,
                               const std::optional<ModelImage>& image, std::optional<AIOutputShape> shape,
                               std::stop_token stop) const
{
    const auto url = configuration_.validatedURL();
    if (apiKey_.find_first_of("\r\n") != std::string::npos) throw keyOrImageRefused();
    if (image && (!configuration_.vision || image->size() > maxImageBytes)) throw keyOrImageRefused();

    http::Request request;
    request.method = "POST";
    request.url = url.text;
    request.headers
        = {{"Content-Type", "application/json"}, {"User-Agent", userAgent()}, {"Accept", "application/json"}};
    if (!apiKey_.empty()) request.headers.push_back({"Authorization", "Bearer " + apiKey_});
    request.body = aiwire::requestBody(configuration_, {system, user, model, image, shape});
    request.timeout = std::chrono::seconds(300);
    request.deadline = std::chrono::minutes(10); // a long answer is written for minutes
    request.maxBodyBytes = maxReplyBytes;

    http::Response response;
    try {
        response = http::send(request, session_, stop);
    } catch (const http::Error& e) {
        if (e.kind() != http::Error::Kind::tooLarge) throw;
        throw statusRefused(e.status().value_or(0));
    }
    if (response.url.text != url.text || response.status < 200 || response.status > 299) throw statusRefused(response.status);
    return aiwire::replyObject(configuration_.kind, response.body);
}

} // namespace learnkit
