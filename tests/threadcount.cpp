// Counts the threads this test program starts: pthread_create, defined here,
// is the one the C++ runtime calls to start a std::thread (the program's own
// definition comes first), and hands on to the system's. Kept out of the
// tests' own files, where the declaration in <pthread.h> would clash with
// this one.
#include <atomic>
#include <cstddef>

#if defined(__GLIBC__) || defined(__linux__)
#include <dlfcn.h>

namespace {

std::atomic<std::size_t> gStarted{0};

}  // namespace

extern "C" int pthread_create(void* thread, const void* attr, void* (*start)(void*), void* arg) {
  using Create = int (*)(void*, const void*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  ++gStarted;
  return next(thread, attr, start, arg);
}

long threadsstarted() { return static_cast<long>(gStarted.load()); }

#else

long threadsstarted() { return -1; }

#endif
