#include "learnapp/platform/memory_secret_store.hpp"

namespace learnapp {

std::optional<std::string> MemorySecretStore::read(const std::string& service, const std::string& account)
{
    const std::lock_guard guard(mutex);
    const auto it = secrets.find({service, account});
    if (it == secrets.end()) return std::nullopt;
    return it->second;
}

void MemorySecretStore::write(const std::string& service, const std::string& account, std::string_view secret, const std::string&)
{
    const std::lock_guard guard(mutex);
    secrets[{service, account}] = std::string(secret);
}

void MemorySecretStore::remove(const std::string& service, const std::string& account)
{
    const std::lock_guard guard(mutex);
    secrets.erase({service, account});
}

} // namespace learnapp
