#include "bench/figure_lines.hpp"

#include <algorithm>
#include <cstdio>

namespace benchfixture {

namespace {

Milliseconds median(std::vector<Milliseconds> values)
{
    if (values.empty()) return Milliseconds(0);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

const char* verdict(bool met) { return met ? "met" : "missed"; }

void printTime(const std::string& name, const std::optional<Milliseconds>& time, double goal)
{
    if (!time) return std::printf("%s: not measured (goal: at most %.0f ms): missed\n", name.c_str(), goal), void();
    std::printf("%s = %.0f ms (goal: at most %.0f ms): %s\n", name.c_str(), time->count(), goal, verdict(time->count() <= goal));
}

void printWorst(const std::string& name, const std::vector<Milliseconds>& values, double goal, const std::string& of)
{
    if (values.empty()) return std::printf("%s: none measured (goal: at most %.0f ms): missed\n", name.c_str(), goal), void();
    const auto worst = *std::max_element(values.begin(), values.end());
    std::printf("%s (worst of %zu %s; median %.0f ms) = %.0f ms (goal: at most %.0f ms): %s\n", name.c_str(), values.size(),
                of.c_str(), median(values).count(), worst.count(), goal, verdict(worst.count() <= goal));
}

void printBytes(const std::string& name, const std::vector<std::uint64_t>& bytes, const std::string& of, bool uncounted)
{
    if (uncounted) return printBytes(name, 0.0, true);
    if (bytes.empty()) return std::printf("%s: none measured (goal: at most 1 MB): missed\n", name.c_str()), void();
    printBytes(name + " (worst of " + std::to_string(bytes.size()) + " " + of + ")",
               static_cast<double>(*std::max_element(bytes.begin(), bytes.end())), false);
}

void printBytes(const std::string& name, double bytes, bool uncounted)
{
    if (uncounted) return std::printf("%s: not measurable, the data folder is on tmpfs\n", name.c_str()), void();
    std::printf("%s = %.3f MB (goal: at most 1 MB): %s\n", name.c_str(), bytes / megabyte, verdict(bytes <= megabyte));
}

void printPeakMemory(std::uint64_t peakResident, std::uint64_t fileSize, double goal)
{
    const double ratio = fileSize ? static_cast<double>(peakResident) / static_cast<double>(fileSize) : 0;
    std::printf("PeakMemory / FileSize = %.2f (%.0f MB; goal: at most %.2f): %s\n", ratio,
                static_cast<double>(peakResident) / megabyte, goal, verdict(fileSize && ratio <= goal));
}

} // namespace benchfixture
