#pragma once

#include "learnapp/platform/secret_store.hpp"

namespace learnapp {

// The desktop keyring (the Secret Service, through libsecret). There is deliberately no fallback
// to a file: without a keyring every call fails.
class LibsecretStore final : public SecretStore {
public:
    std::optional<std::string> read(const std::string& service, const std::string& account) override;
    void write(const std::string& service, const std::string& account, std::string_view secret,
               const std::string& label) override;
    void remove(const std::string& service, const std::string& account) override;
};

} // namespace learnapp
