/*
 * Helpers for latency benchmarks: each iteration is timed with MicrosecondsSince and the values
 * are collected, then ReportLatencies sorts them in place and sets the median and 99th-percentile
 * counters.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace qorv::bench {

// Median and 99th percentile of the measured latencies, in microseconds.
inline void ReportLatencies(benchmark::State& state, std::vector<double>& microseconds) {
  if (microseconds.empty()) return;
  std::ranges::sort(microseconds);
  const auto at = [&](double share) {
    // The index is share times count, cut down to the last element; with 10 values, 0.50 picks
    // index 5 and 0.99 index 9.
    return microseconds[std::min(microseconds.size() - 1,
                                 static_cast<size_t>(share * microseconds.size()))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
}

inline double MicrosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace qorv::bench
