// The clock and the figures the benchmarks measure with.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The clock's time in microseconds, for the console faces the benchmarks
// drive the editor with.
inline std::int64_t clock_now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// The value at fraction q (0 to 1) of the sorted values, rounded down to one
// of them.
inline double percentile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * (values.size() - 1))];
}
