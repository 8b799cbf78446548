// Preloaded into the tool (LD_PRELOAD) to fail a system call on purpose,
// where the real failure needs a mount or a file system the test cannot
// have: with TRAKSORT_TEST_FAIL_MKSTEMP=N, making a temporary file fails
// with errno N (ENOSPC: a file system without a free inode); with
// TRAKSORT_TEST_FAIL_FCHMOD=N, setting a file's mode fails with errno N.
// And with TRAKSORT_TEST_NPROCS=N the machine seems to have N processors,
// so that a run can be had on one thread.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The errno the variable `name` asks for, or 0.
int failing(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atoi(text) : 0;
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int mkstemp(char* name) {
  if (int e = failing("TRAKSORT_TEST_FAIL_MKSTEMP")) {
    errno = e;
    return -1;
  }
  return real<int (*)(char*)>("mkstemp")(name);
}

extern "C" int mkstemp64(char* name) {
  if (int e = failing("TRAKSORT_TEST_FAIL_MKSTEMP")) {
    errno = e;
    return -1;
  }
  return real<int (*)(char*)>("mkstemp64")(name);
}

extern "C" int fchmod(int fd, unsigned mode) {
  if (int e = failing("TRAKSORT_TEST_FAIL_FCHMOD")) {
    errno = e;
    return -1;
  }
  return real<int (*)(int, unsigned)>("fchmod")(fd, mode);
}

extern "C" int get_nprocs() {
  if (int n = failing("TRAKSORT_TEST_NPROCS")) return n;
  return real<int (*)()>("get_nprocs")();
}
