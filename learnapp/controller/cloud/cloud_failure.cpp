/*
 * Turns a captured exception into status text, or tells whether it means an expired login, by
 * rethrowing it, since an exception_ptr does not otherwise reveal its type.
 */
#include "learnapp/controller/cloud/cloud_failure.hpp"

#include "learnkit/cloud/cloud_api_error.hpp"

namespace learnapp {

std::string describeCloudFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const learnkit::CloudAPIError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "未知错误";
    }
}

bool cloudLoginExpired(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const learnkit::CloudAPIError& e) {
        // Other statuses, and failures of other types, do not count as expired.
        return e.status() == 401;
    } catch (...) {
        return false;
    }
}

} // namespace learnapp
