// One-off check, not a test: formatfloat gives the same bytes as the C
// library's "%.1f" for every one of the 2^32 float bit patterns. Runs on all
// cores; prints the first difference, if any, and the count checked.
//   checkformat [THREADS]
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "numbers.h"

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  std::atomic<std::uint64_t> mismatches{0};
  std::vector<std::thread> pool;
  const std::uint64_t total = std::uint64_t{1} << 32;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (std::uint64_t b = t; b < total; b += threads) {
        std::uint32_t bits = static_cast<std::uint32_t>(b);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        char want[kFloatTextMax];
        char got[kFloatTextMax];
        int wn = std::snprintf(want, sizeof want, "%.1f", static_cast<double>(v));
        std::size_t gn = formatfloat(v, got);
        if (static_cast<std::size_t>(wn) != gn || std::memcmp(want, got, gn) != 0) {
          if (mismatches++ < 10) std::printf("bits %08x: want %s got %.*s\n", bits, want, static_cast<int>(gn), got);
        }
      }
    });
  }
  for (auto& th : pool) th.join();
  std::printf("checked %llu bit patterns, %llu differences\n", static_cast<unsigned long long>(total),
              static_cast<unsigned long long>(mismatches.load()));
  return mismatches == 0 ? 0 : 1;
}
