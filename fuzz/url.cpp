// Addresses typed by the administrator (bank server, model service) and redirect targets.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/support/http.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    learnkit::http::parseUrl(fuzzing::text(data, size));
    return 0;
}
