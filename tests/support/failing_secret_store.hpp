#pragma once

#include "learnapp/platform/secret_store.hpp"
#include "learnkit/support/study_error.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

// A keyring that fails every call: reads because no keyring service answers (status -7), writes and
// deletions because the keyring is locked (status 4).
class FailingSecretStore final : public learnapp::SecretStore {
public:
    int writes = 0;

    std::optional<std::string> read(const std::string&, const std::string&) override
    {
        throw learnapp::SecretStoreError(learnapp::KeyringFailure::noService, -7, "no keyring");
    }
    void write(const std::string&, const std::string&, std::string_view, const std::string&) override
    {
        ++writes;
        throw learnapp::SecretStoreError(learnapp::KeyringFailure::locked, 4, "locked");
    }
    void remove(const std::string&, const std::string&) override
    {
        throw learnapp::SecretStoreError(learnapp::KeyringFailure::locked, 4, "locked");
    }
};

// The message of the storage failure `action` throws, or "(no error)".
inline std::string storageFailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const learnkit::StudyError& e) {
        EXPECT_EQ(e.kind(), learnkit::StudyError::Kind::storage);
        return e.what();
    }
    return "(no error)";
}

} // namespace testsupport
