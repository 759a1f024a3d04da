#pragma once

#include "learnapp/platform/secret_store.hpp"

#include <memory>
#include <string>

namespace learnapp {

// The API key of the AI model service: one keyring secret with the fixed account "model-api-key"
// under a service name. No cache and no fallback: every call goes to the keyring. Failures are
// StudyError::storage that say in words what went wrong (the keyring's status goes to the log), never the key.
class ModelCredentialStore {
public:
    static constexpr const char* account = "model-api-key";
    // What a password manager shows for it.
    static constexpr const char* label = "FocusDesk 模型服务密钥";

    ModelCredentialStore(std::string service, std::shared_ptr<SecretStore> secrets);

    // The stored key unchanged, or "" when none is stored.
    std::string load() const;
    // Stores or replaces the key; a key with a line break is refused before the keyring is touched.
    void save(const std::string& key) const;
    // Refuses a key with a line break, as save() does.
    static void checkKey(const std::string& key);

    const std::string service;

private:
    std::shared_ptr<SecretStore> secrets_;
};

} // namespace learnapp
