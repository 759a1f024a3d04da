/*
 * Turns what a transport throws into two cases that callers can tell apart, a cancellation or a
 * TransportFailure that still carries the original exception.
 */
#include "learnkit/ai/model_call.hpp"

namespace learnkit {

namespace {

// An exception_ptr can be read only by rethrowing it. Something not derived from std::exception
// yields an empty text.
std::string describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

} // namespace

// text_ is built from underlying_, so underlying_ must stay declared first.
TransportFailure::TransportFailure(std::exception_ptr underlying)
    // Keeps the failure to rethrow later, so nothing is left unthrown here.
    : underlying_(std::move(underlying)), text_(describe(underlying_)) // NOLINT(bugprone-throw-keyword-missing)
{
}

std::string callModel(const AITransport& transport, const ModelRequest& request, const std::stop_token& stop)
{
    try {
        return transport.complete(request.system, request.user, request.model, request.image, request.shape, stop);
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        if (stop.stop_requested()) throw Cancelled{};
        throw TransportFailure(std::current_exception());
    }
}

} // namespace learnkit
