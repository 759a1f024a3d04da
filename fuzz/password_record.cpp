// The administrator password record (a file the machine's administrator installs).
#include "fuzz/fuzz_input.hpp"
#include "learnkit/records/administrator_password.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    return fuzzing::refusing<learnkit::json::Error>([&] {
        auto record = learnkit::json::decode<learnkit::PasswordRecord>(fuzzing::text(data, size));
        // Verifying costs a full key derivation: only at the lowest allowed cost.
        record.rounds = std::min<decltype(record.rounds)>(record.rounds, 1);
        learnkit::PasswordHasher::verify("FocusDesk-2027", record);
    });
}
