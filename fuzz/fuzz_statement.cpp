// libFuzzer target: see checkstatement in checks.h for what is checked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string fault = checkstatement(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "checkstatement: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
