#pragma once

#include <exception>
#include <string>

namespace learnapp {

// A failure of a cloud operation as the status line shows it: the service's message, the error's own text.
std::string describeCloudFailure(const std::exception_ptr& failure);
// The service said the login is no longer valid.
bool cloudLoginExpired(const std::exception_ptr& failure);

} // namespace learnapp
