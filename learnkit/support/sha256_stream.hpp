#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace learnkit {

// SHA-256 over bytes given piece by piece, for inputs too large to hold whole. A copy carries the
// state so far (a midstate): hashing can go on from it without the bytes before.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream& other);
    Sha256Stream& operator=(const Sha256Stream& other);

    void update(std::string_view bytes);
    // Lower-case hexadecimal, like sha256Hex; call once, at the end.
    std::string finishHex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

} // namespace learnkit
