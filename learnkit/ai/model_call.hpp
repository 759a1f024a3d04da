#pragma once

#include "learnkit/ai/ai_transport.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json.hpp"

#include <exception>
#include <stop_token>
#include <string>

namespace learnkit {

// An error that came from the transport rather than from a reply's content: repair loops end at
// once on it instead of asking again. Its text is the wrapped error's.
class TransportFailure : public std::exception {
public:
    explicit TransportFailure(std::exception_ptr underlying);
    const char* what() const noexcept override { return text_.c_str(); }
    [[noreturn]] void rethrowUnderlying() const { std::rethrow_exception(underlying_); }

private:
    std::exception_ptr underlying_;
    std::string text_;
};

struct ModelRequest {
    const std::string& system;
    const std::string& user;
    const std::string& model;
    const std::optional<ModelImage>& image;
    AIOutputShape shape;
};

// One model request: a cancellation (or any failure once a stop was requested) becomes Cancelled,
// every other failure a TransportFailure.
std::string callModel(const AITransport& transport, const ModelRequest& request, const std::stop_token& stop);

// The compact JSON text of a value inside a prompt: keys in declaration order, an absent
// optional as null.
template <class T>
std::string promptJSON(const T& value)
{
    return json::encode(value, json::Form::stored);
}

// Runs `attempt(previousError)` at most three times. A failed attempt's text goes back into the
// next one; a transport failure ends the loop with the transport's own error; after the third
// failure `exhausted` is thrown. No pause between attempts.
template <class Attempt, class Exhausted>
auto withRepairs(const std::stop_token& stop, Attempt&& attempt, Exhausted&& exhausted)
{
    constexpr int attempts = 3;
    std::string previousError;
    for (int index = 0;; ++index) {
        throwIfCancelled(stop);
        try {
            return attempt(static_cast<const std::string&>(previousError), index);
        } catch (const Cancelled&) {
            throw;
        } catch (const TransportFailure& failure) {
            failure.rethrowUnderlying();
        } catch (const std::exception& e) {
            if (index == attempts - 1) throw exhausted();
            previousError = e.what();
        }
    }
}

} // namespace learnkit
