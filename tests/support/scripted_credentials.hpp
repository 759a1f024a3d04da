#pragma once

#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnkit/support/study_error.hpp"

#include <optional>
#include <string>

namespace testsupport {

// A member-session store that answers what the test put in.
class ScriptedCredentials final : public learnapp::CloudCredentialStorage {
public:
    std::optional<learnkit::CloudSession> load() override
    {
        ++loads;
        if (failure) throw learnkit::StudyError::storage(*failure);
        return session;
    }
    void save(const std::optional<learnkit::CloudSession>& value) override
    {
        if (saveFailure) throw learnkit::StudyError::storage(*saveFailure);
        session = value;
    }

    std::optional<learnkit::CloudSession> session;
    std::optional<std::string> failure;
    std::optional<std::string> saveFailure;
    int loads = 0;
};

} // namespace testsupport
