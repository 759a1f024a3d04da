#pragma once

#include "learnapp/platform/memory_secret_store.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace testsupport {

// A keyring that answers only when the test lets it: every call waits until release(), then answers
// from memory or fails with `failure`. Never released, it never answers; release it before the test
// ends so that no call waits past it.
class HeldSecretStore final : public learnapp::SecretStore {
public:
    std::optional<learnapp::KeyringFailure> failure;

    void release()
    {
        const std::lock_guard guard(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    // Calls that have reached the keyring, answered or not.
    int calls() const
    {
        const std::lock_guard guard(mutex_);
        return calls_;
    }
    // Stores a secret at once, as if saved before.
    void preset(const std::string& service, const std::string& account, const std::string& secret)
    {
        memory_.write(service, account, secret, "preset");
    }
    std::optional<std::string> stored(const std::string& service, const std::string& account)
    {
        return memory_.read(service, account);
    }

    std::optional<std::string> read(const std::string& service, const std::string& account) override
    {
        answerWhenReleased();
        return memory_.read(service, account);
    }
    void write(const std::string& service, const std::string& account, std::string_view secret, const std::string& label) override
    {
        answerWhenReleased();
        memory_.write(service, account, secret, label);
    }
    void remove(const std::string& service, const std::string& account) override
    {
        answerWhenReleased();
        memory_.remove(service, account);
    }

private:
    void answerWhenReleased()
    {
        std::unique_lock lock(mutex_);
        ++calls_;
        opened_.wait(lock, [&] { return open_; });
        if (failure) throw learnapp::SecretStoreError(*failure, 24, "scripted failure");
    }

    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    int calls_ = 0;
    learnapp::MemorySecretStore memory_;
};

} // namespace testsupport
