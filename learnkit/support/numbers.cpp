#include "learnkit/support/numbers.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace learnkit::numbers {

std::optional<double> parseDouble(std::string_view text)
{
    const bool signStripped = !text.empty() && text.front() == '+';
    if (signStripped) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == ' ') return std::nullopt;
    if (signStripped && text.front() == '-') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInt(std::string_view text)
{
    const bool signStripped = !text.empty() && text.front() == '+';
    if (signStripped) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (signStripped && text.front() == '-')) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string fixed(double value, int decimals)
{
    char buffer[512];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc{})
        return std::isfinite(value) ? std::string("0") : std::string(std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
    return std::string(buffer, end);
}

std::string shortest(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return "0";
    return std::string(buffer, end);
}

std::string integer(std::int64_t value)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

} // namespace learnkit::numbers
