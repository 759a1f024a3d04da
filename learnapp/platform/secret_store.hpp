#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace learnapp {

// Why a keyring call failed, as the user is told it.
enum class KeyringFailure {
    locked,    // the keyring is locked and was not unlocked
    noService, // no session bus or no Secret Service on it
    refused,   // the keyring or the user refused the access
    timedOut,  // the keyring did not answer in time
    dismissed, // the keyring's own prompt (its password, a new keyring) was dismissed
    failed,    // anything else
};

// A keyring call failed for a reason other than "not found". `status` is the keyring's error code,
// for the log only.
class SecretStoreError : public std::runtime_error {
public:
    SecretStoreError(KeyringFailure failure, int status, const std::string& reason)
        : std::runtime_error(reason), failure_(failure), status_(status)
    {
    }
    KeyringFailure failure() const noexcept { return failure_; }
    int status() const noexcept { return status_; }

private:
    KeyringFailure failure_;
    int status_;
};

// The failure in words, as it stands inside a message: "系统密钥环已锁定".
std::string describeKeyringFailure(KeyringFailure failure);

// `message` with the failure in words in brackets, e.g. "无法读取模型服务密钥（系统密钥环没有响应）。";
// the status and the keyring's own reason go to the log.
std::string keyringFailureMessage(const std::string& message, const SecretStoreError& error);

// Secrets addressed by a service name and an account name; one secret per pair.
// Operations block; never call them on the GUI thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Absent when no secret is stored for the pair.
    virtual std::optional<std::string> read(const std::string& service, const std::string& account) = 0;
    // Stores or replaces the secret; `label` is what a password manager shows for it.
    virtual void write(const std::string& service, const std::string& account, std::string_view secret, const std::string& label)
        = 0;
    // Deleting a missing secret succeeds.
    virtual void remove(const std::string& service, const std::string& account) = 0;
};

} // namespace learnapp
