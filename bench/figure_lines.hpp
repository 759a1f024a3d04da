#pragma once

#include "bench/main_thread_probe.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace benchfixture {

// The walks' figures, one line each, with the goal and whether it was met.

constexpr double megabyte = 1e6;

const char* verdict(bool met);
void printTime(const std::string& name, const std::optional<Milliseconds>& time, double goal);
// The worst of `values` against `goal` (milliseconds), with the median and how many there were, `of` what.
void printWorst(const std::string& name, const std::vector<Milliseconds>& values, double goal, const std::string& of);
// Bytes against a goal of at most 1 MB: the worst of `bytes`, or one figure (`of` empty).
void printBytes(const std::string& name, const std::vector<std::uint64_t>& bytes, const std::string& of, bool uncounted);
void printBytes(const std::string& name, double bytes, bool uncounted);
void printPeakMemory(std::uint64_t peakResident, std::uint64_t fileSize, double goal);

} // namespace benchfixture
