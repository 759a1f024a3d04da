#include "learnkit/curriculum/remote_bank_client.hpp"

#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnkit {

namespace {

constexpr std::size_t maxBankBytes = 10'000'000;

StudyError replyRefused() { return StudyError::service("题库服务返回失败，请检查接口配置。"); }

bool successful(long status) { return status >= 200 && status <= 299; }

} // namespace

QuestionBank RemoteBankClient::fetch(std::string_view endpoint, const std::vector<std::string>& chapterIDs,
                                     const http::Session& session, std::stop_token stop) const
{
    const auto url = http::parseUrl(endpoint);
    if (!url || url->scheme != "https" || url->user || url->password)
        throw StudyError::service("题库接口需要 HTTPS 地址，且不能把密码写在 URL 中。");

    http::Request request;
    request.method = "POST";
    request.url = std::string(endpoint);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = json::encode(BankRequest{1, chapterIDs});
    request.timeout = std::chrono::seconds(30);
    request.deadline = std::chrono::seconds(60);
    request.maxBodyBytes = maxBankBytes;

    // The bank may come only over HTTPS, also after a redirect the caller's session follows.
    http::Session guarded = session;
    guarded.allowRedirect = [outer = session.allowRedirect](const http::Url& target) {
        return target.scheme == "https" && (!outer || outer(target));
    };

    http::Response response;
    try {
        response = http::send(request, guarded, stop);
    } catch (const http::Error& e) {
        if (e.kind() != http::Error::Kind::tooLarge) throw;
        // A failed reply is reported as such, however long its body.
        if (!e.status() || !successful(*e.status())) throw replyRefused();
        throw StudyError::service("题库过大，请按章节分批返回（不超过 10 MB）。");
    }
    if (!successful(response.status) || response.url.scheme != "https") throw replyRefused();

    auto bank = json::decode<QuestionBank>(response.body);
    bank.validated();
    return bank;
}

} // namespace learnkit
