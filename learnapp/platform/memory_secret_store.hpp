#pragma once

#include "learnapp/platform/secret_store.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace learnapp {

// Secrets kept in memory only, for tests and throw-away runs.
class MemorySecretStore final : public SecretStore {
public:
    std::optional<std::string> read(const std::string& service, const std::string& account) override;
    void write(const std::string& service, const std::string& account, std::string_view secret,
               const std::string& label) override;
    void remove(const std::string& service, const std::string& account) override;

private:
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::string> secrets;
};

} // namespace learnapp
