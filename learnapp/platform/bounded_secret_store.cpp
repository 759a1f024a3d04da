#include "learnapp/platform/bounded_secret_store.hpp"

#include <future>
#include <string>
#include <thread>

namespace learnapp {

BoundedSecretStore::BoundedSecretStore(std::shared_ptr<SecretStore> keyring, Limits limits)
    : keyring_(std::move(keyring)), limits_(limits)
{
}

template <class T>
T BoundedSecretStore::within(std::chrono::milliseconds limit, std::function<T(SecretStore&)> call)
{
    // The call owns what it uses: it may outlive this store and its caller.
    auto task
        = std::make_shared<std::packaged_task<T()>>([keyring = keyring_, call = std::move(call)] { return call(*keyring); });
    auto answer = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (answer.wait_for(limit) == std::future_status::timeout)
        throw SecretStoreError(KeyringFailure::timedOut, 0, "no answer within " + std::to_string(limit.count()) + " ms");
    return answer.get();
}

std::optional<std::string> BoundedSecretStore::read(const std::string& service, const std::string& account)
{
    return within<std::optional<std::string>>(
        limits_.read, [service, account](SecretStore& keyring) { return keyring.read(service, account); });
}

void BoundedSecretStore::write(const std::string& service, const std::string& account, std::string_view secret,
                               const std::string& label)
{
    within<void>(limits_.write, [service, account, secret = std::string(secret), label](SecretStore& keyring) {
        keyring.write(service, account, secret, label);
    });
}

void BoundedSecretStore::remove(const std::string& service, const std::string& account)
{
    within<void>(limits_.read, [service, account](SecretStore& keyring) { keyring.remove(service, account); });
}

} // namespace learnapp
