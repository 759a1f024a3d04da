#pragma once

#include "learnapp/platform/secret_store.hpp"

#include <chrono>
#include <functional>
#include <memory>

namespace learnapp {

// A keyring whose calls give up after a time limit with KeyringFailure::timedOut. Each call runs in
// a thread of its own that goes on until the keyring answers; a late answer is dropped. The calling
// thread waits at most the limit: never call this on the GUI thread.
class BoundedSecretStore final : public SecretStore {
public:
    struct Limits {
        std::chrono::milliseconds read;  // reads and deletions
        std::chrono::milliseconds write; // a write may wait for the desktop to create a keyring
    };

    BoundedSecretStore(std::shared_ptr<SecretStore> keyring, Limits limits);

    std::optional<std::string> read(const std::string& service, const std::string& account) override;
    void write(const std::string& service, const std::string& account, std::string_view secret,
               const std::string& label) override;
    void remove(const std::string& service, const std::string& account) override;

private:
    template <class T>
    T within(std::chrono::milliseconds limit, std::function<T(SecretStore&)> call);

    std::shared_ptr<SecretStore> keyring_;
    Limits limits_;
};

} // namespace learnapp
