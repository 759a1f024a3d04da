#pragma once

#include <exception>
#include <string>

namespace learnapp {

// A failure of a cloud operation as the status line shows it: the service's message, the error's own text.
std::string describeCloudFailure(const std::exception_ptr& failure);
// The description inside a sentence of its own: a closing full stop is left to the sentence.
std::string insideSentence(std::string description);
// The service said the login is no longer valid.
bool cloudLoginExpired(const std::exception_ptr& failure);

} // namespace learnapp
