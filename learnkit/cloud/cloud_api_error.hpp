#pragma once

#include <exception>
#include <string>

namespace learnkit {

// An error reply of the membership service. Callers tell cases apart by `status` (401: the login has expired) and
// `code` ("revision_conflict": a push lost a race); the text is `message` unchanged.
class CloudAPIError : public std::exception {
public:
    CloudAPIError(long status, std::string code, std::string message)
        : status_(status), code_(std::move(code)), message_(std::move(message))
    {
    }

    long status() const noexcept { return status_; }
    const std::string& code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    long status_;
    std::string code_;
    std::string message_;
};

} // namespace learnkit
