// The membership service's reply bodies: login, logout, pull (with its snapshot checks), push, backups,
// services, and the error body of a failed request.
#include "learnkit/cloud/cloud_replies.hpp"
#include "fuzz/fuzz_input.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    using namespace learnkit;
    const auto body = fuzzing::text(data, size);
    fuzzing::refusing<json::Error, StudyError>([&] { cloudreply::login(body); });
    fuzzing::refusing<json::Error, StudyError>([&] { cloudreply::logout(body); });
    fuzzing::refusing<json::Error, StudyError>([&] { cloudreply::pull(body); });
    fuzzing::refusing<json::Error, StudyError>([&] { cloudreply::push(body); });
    fuzzing::refusing<json::Error, StudyError>([&] { cloudreply::backups(body); });
    fuzzing::refusing<json::Error, StudyError>([&] { cloudreply::services(body); });
    // An error body never fails: it becomes the service's error or the generic one.
    static_cast<void>(cloudreply::failure(409, body));
    return 0;
}
