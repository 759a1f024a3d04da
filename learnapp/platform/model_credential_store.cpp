#include "learnapp/platform/model_credential_store.hpp"

#include "learnkit/support/study_error.hpp"

namespace learnapp {

ModelCredentialStore::ModelCredentialStore(std::string service, std::shared_ptr<SecretStore> secrets)
    : service(std::move(service)), secrets_(std::move(secrets))
{
}

std::string ModelCredentialStore::load() const
{
    try {
        return secrets_->read(service, account).value_or("");
    } catch (const SecretStoreError& e) {
        throw learnkit::StudyError::storage(keyringFailureMessage("无法读取模型服务密钥", e));
    }
}

void ModelCredentialStore::checkKey(const std::string& key)
{
    if (key.find_first_of("\r\n") != std::string::npos) throw learnkit::StudyError::storage("模型服务密钥不能包含换行。");
}

void ModelCredentialStore::save(const std::string& key) const
{
    checkKey(key);
    try {
        secrets_->write(service, account, key, label);
    } catch (const SecretStoreError& e) {
        throw learnkit::StudyError::storage(keyringFailureMessage("无法保存模型服务密钥", e));
    }
}

} // namespace learnapp
