#pragma once

namespace benchfixture {

// The member the member walk signs in as, the only one the walk's membership service knows.
struct WalkMember {
    static constexpr const char* username = "mei";
    static constexpr const char* password = "walk password 2027";
};

} // namespace benchfixture
