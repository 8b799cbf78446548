// Preloaded into the tool (LD_PRELOAD) to fail a system call on purpose,
// where the real failure needs a mount, a disk or a file system the test
// cannot have. Each variable holds the errno the call fails with:
// - TRAKSORT_TEST_FAIL_MKSTEMP: making a temporary file (ENOSPC: a file
//   system without a free inode);
// - TRAKSORT_TEST_FAIL_FCHMOD: setting a file's mode;
// - TRAKSORT_TEST_FAIL_READ: reading a regular file (read, pread, fread),
//   once TRAKSORT_TEST_FAIL_READ_AFTER bytes of it (0 if unset) are read:
//   a disk that fails partway;
// - TRAKSORT_TEST_FAIL_CLOSE: closing a stream written to a file (not the
//   console's): the stream is closed, but the call fails, as a file
//   system that writes back late can fail it;
// - TRAKSORT_TEST_FAIL_RENAME: renaming a file (nothing is renamed).
// With TRAKSORT_TEST_NPROCS=N the machine seems to have N processors, so
// that a run can be had on one thread. And with TRAKSORT_TEST_STOP_AT=CALL
// (fchmod, fclose, rename as above, or link: making a hard link) the tool
// stops itself (SIGSTOP) just before the first such call, so that a test
// can act at that point and then let it go on (SIGCONT); with rename-done,
// just after the first rename.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The number the variable `name` holds, or 0.
long long number(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atoll(text) : 0;
}

// The errno the variable `name` asks for, or 0.
int failing(const char* name) { return static_cast<int>(number(name)); }

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Stops the process before `call` when TRAKSORT_TEST_STOP_AT names it,
// once: the test that waits for the stop resumes it with SIGCONT.
void stopbefore(const char* call) {
  static std::atomic<bool> stopped{false};
  const char* at = std::getenv("TRAKSORT_TEST_STOP_AT");
  if (at == nullptr || std::strcmp(at, call) != 0 || stopped.exchange(true)) return;
  raise(SIGSTOP);
}

bool regularfile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The bytes of regular files read so far.
std::atomic<long long> gRead{0};

// How much of a read of `want` bytes of `fd` may go through: all of it, or
// what is left before the failure; -1 (with errno set) when the read fails
// now.
long long allowed(int fd, long long want) {
  const int e = failing("TRAKSORT_TEST_FAIL_READ");
  if (e == 0 || want == 0 || !regularfile(fd)) return want;
  const long long left = number("TRAKSORT_TEST_FAIL_READ_AFTER") - gRead.load();
  if (left <= 0) {
    errno = e;
    return -1;
  }
  return want < left ? want : left;
}

// A stream written to a file: one whose close may fail.
bool outputstream(std::FILE* fp) {
  const int fd = fileno(fp);
  if (fd <= STDERR_FILENO) return false;
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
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
  stopbefore("fchmod");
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

extern "C" ssize_t read(int fd, void* to, size_t len) {
  const long long may = allowed(fd, static_cast<long long>(len));
  if (may < 0) return -1;
  const ssize_t n = real<ssize_t (*)(int, void*, size_t)>("read")(fd, to, static_cast<size_t>(may));
  if (n > 0) gRead += n;
  return n;
}

extern "C" ssize_t pread(int fd, void* to, size_t len, off_t at) {
  const long long may = allowed(fd, static_cast<long long>(len));
  if (may < 0) return -1;
  const ssize_t n = real<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, to, static_cast<size_t>(may), at);
  if (n > 0) gRead += n;
  return n;
}

extern "C" ssize_t pread64(int fd, void* to, size_t len, off_t at) {
  const long long may = allowed(fd, static_cast<long long>(len));
  if (may < 0) return -1;
  const ssize_t n = real<ssize_t (*)(int, void*, size_t, off_t)>("pread64")(fd, to, static_cast<size_t>(may), at);
  if (n > 0) gRead += n;
  return n;
}

// The C library reads a stream without calling read() by name, so the
// stream's reads fail here: what may be read is read, and then the stream
// is marked failed as the library marks it.
extern "C" size_t fread(void* to, size_t size, size_t count, std::FILE* fp) {
  const auto fread_ = real<size_t (*)(void*, size_t, size_t, std::FILE*)>("fread");
  const long long want = static_cast<long long>(size * count);
  if (size == 0 || failing("TRAKSORT_TEST_FAIL_READ") == 0) return fread_(to, size, count, fp);
  const long long may = allowed(fileno(fp), want);
  const int e = errno;
  std::size_t n = 0;
  if (may > 0) n = fread_(to, size, static_cast<size_t>(may) / size, fp);
  gRead += static_cast<long long>(n * size);
  if (may < want) {
    fp->_flags |= _IO_ERR_SEEN;
    errno = may < 0 ? e : failing("TRAKSORT_TEST_FAIL_READ");
  }
  return n;
}

extern "C" int fclose(std::FILE* fp) {
  const bool output = outputstream(fp);
  if (output) stopbefore("fclose");
  const int e = failing("TRAKSORT_TEST_FAIL_CLOSE");
  const bool fail = e != 0 && output;
  const int done = real<int (*)(std::FILE*)>("fclose")(fp);
  if (!fail) return done;
  errno = e;
  return EOF;
}

extern "C" int rename(const char* from, const char* to) {
  stopbefore("rename");
  if (int e = failing("TRAKSORT_TEST_FAIL_RENAME")) {
    errno = e;
    return -1;
  }
  const int done = real<int (*)(const char*, const char*)>("rename")(from, to);
  const int error = errno;
  stopbefore("rename-done");
  errno = error;
  return done;
}

extern "C" int link(const char* from, const char* to) {
  stopbefore("link");
  return real<int (*)(const char*, const char*)>("link")(from, to);
}
