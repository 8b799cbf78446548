// The libFuzzer entry point of every target: FUZZ_CHECK names the check of
// checks.h that the target runs, and any fault it reports is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checks.h"

#define FUZZ_STRINGIFY(x) #x
#define FUZZ_NAME(x) FUZZ_STRINGIFY(x)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string fault = FUZZ_CHECK(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "%s: %s\n", FUZZ_NAME(FUZZ_CHECK), fault.c_str());
    std::abort();
  }
  return 0;
}
