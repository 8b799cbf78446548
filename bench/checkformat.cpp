// Proof that formatfloat gives the same bytes as the C library's "%.1f" for
// every one of the 2^32 float bit patterns (about 35 CPU-minutes), or for
// every STRIDE-th one: CTest runs it on about a million patterns spread over
// every sign, exponent and mantissa. Runs on all cores unless told otherwise;
// prints the first differences, if any, and the count checked.
//   checkformat [--stride STRIDE] [--threads THREADS]
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "numbers.h"

namespace {

// True when text is a decimal number from 1 to max, stored in value.
bool positivenumber(const char* text, std::uint64_t max, std::uint64_t& value) {
  if (*text == '\0') return false;
  std::uint64_t v = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(*p - '0');
    if (v > max) return false;
  }
  if (v == 0) return false;
  value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage =
      "usage: checkformat [--stride STRIDE] [--threads THREADS]   (default: every pattern, all cores)\n";
  const std::uint64_t total = std::uint64_t{1} << 32;
  std::uint64_t stride = 1;
  std::uint64_t threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
    bool ok = i + 1 < argc && ((std::strcmp(argv[i], "--stride") == 0 && positivenumber(argv[i + 1], total, stride)) ||
                               (std::strcmp(argv[i], "--threads") == 0 && positivenumber(argv[i + 1], 1024, threads)));
    if (!ok) {
      std::fputs(usage, stderr);
      return 2;
    }
    ++i;
  }
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::vector<std::thread> pool;
  for (std::uint64_t t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::uint64_t count = 0;
      for (std::uint64_t b = t * stride; b < total; b += threads * stride) {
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
        ++count;
      }
      checked += count;
    });
  }
  for (auto& th : pool) th.join();
  std::printf("checked %llu bit patterns, %llu differences\n", static_cast<unsigned long long>(checked.load()),
              static_cast<unsigned long long>(mismatches.load()));
  return mismatches == 0 ? 0 : 1;
}
