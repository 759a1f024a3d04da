#include "learnapp/platform/cloud_credential_store.hpp"

#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnapp {

namespace {
const std::string account = "member-session";
const std::string label = "FocusDesk 会员登录";
} // namespace

CloudCredentialStore::CloudCredentialStore(std::string service, std::shared_ptr<SecretStore> secrets)
    : service(std::move(service)), secrets(std::move(secrets))
{
}

std::optional<learnkit::CloudSession> CloudCredentialStore::load()
{
    std::optional<std::string> stored;
    try {
        stored = secrets->read(service, account);
    } catch (const SecretStoreError& e) {
        throw learnkit::StudyError::storage(keyringFailureMessage("无法读取会员登录凭据", e));
    }
    if (!stored) return std::nullopt;
    return learnkit::json::decode<learnkit::CloudSession>(*stored);
}

void CloudCredentialStore::save(const std::optional<learnkit::CloudSession>& session)
{
    if (!session) {
        try {
            secrets->remove(service, account);
        } catch (const SecretStoreError&) {
            throw learnkit::StudyError::storage("无法清除会员登录凭据。");
        }
        return;
    }
    const auto encoded = learnkit::json::encode(*session);
    try {
        secrets->write(service, account, encoded, label);
    } catch (const SecretStoreError& e) {
        throw learnkit::StudyError::storage(keyringFailureMessage("无法保存会员登录凭据", e));
    }
}

} // namespace learnapp
