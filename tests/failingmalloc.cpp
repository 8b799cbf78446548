// malloc for a build of the tool that runs out of memory on purpose: linked
// with --wrap=malloc, it fails the first request of exactly
// TRAKSORT_TEST_FAIL_BYTES bytes and hands every other request to malloc.
// The tool's operator new calls malloc, so every allocation of the run
// passes here.
#include <atomic>
#include <cstddef>
#include <cstdlib>

extern "C" void* __real_malloc(std::size_t size);

extern "C" void* __wrap_malloc(std::size_t size) {
  static const std::size_t failing = [] {
    const char* text = std::getenv("TRAKSORT_TEST_FAIL_BYTES");
    return text != nullptr ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : std::size_t{0};
  }();
  // The tool's threads allocate too.
  static std::atomic<bool> failed{false};
  if (failing != 0 && size == failing && !failed.exchange(true)) return nullptr;
  return __real_malloc(size);
}
