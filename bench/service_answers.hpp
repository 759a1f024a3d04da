#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace benchfixture {

// Which of the answers given on this computer the membership service holds in its current snapshot.
struct ServiceAnswers {
    std::size_t given = 0;
    std::size_t held = 0;
    std::int64_t revision = 0;
    // Why the snapshot could not be read; empty when it was.
    std::string failure;
};

// Asks the service on `endpoint` (plain HTTP on 127.0.0.1) as a second installation would: signs in
// as the member, reads the current snapshot and looks for each of `attemptIDs` in its answers.
ServiceAnswers answersOnService(const std::string& endpoint, const std::string& username, const std::string& password,
                                const std::vector<std::string>& attemptIDs);

} // namespace benchfixture
