#include "learnapp/platform/boot_id.hpp"

#include "learnkit/support/text.hpp"
#include "learnkit/support/uuid.hpp"

#include <fstream>

namespace learnapp::SystemBoot {

namespace {
constexpr std::size_t maximumLength = 128;
}

std::optional<std::string> identifier() { return identifier("/proc/sys/kernel/random/boot_id"); }

std::optional<std::string> identifier(const std::filesystem::path& source)
{
    std::ifstream in(source, std::ios::binary);
    if (!in) return std::nullopt;
    std::string raw(maximumLength + 1, '\0');
    in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    raw.resize(static_cast<std::size_t>(in.gcount()));
    if (raw.empty() || raw.size() > maximumLength) return std::nullopt;
    raw = raw.substr(0, raw.find('\0'));
    if (!learnkit::text::isValidUtf8(raw)) return std::nullopt;
    // The kernel ends the value with a line break; without trimming no boot would ever parse.
    const auto uuid = learnkit::Uuid::parse(learnkit::text::trimmed(raw));
    if (!uuid) return std::nullopt;
    return uuid->string();
}

} // namespace learnapp::SystemBoot
