#include "console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Standard output's buffer: messages still get out when the heap is gone.
char gStdoutBuffer[BUFSIZ];

void tostdout(Console& con, const char* format, std::va_list args) {
  con.wrote = true;
  if (std::vfprintf(stdout, format, args) < 0 && con.error == 0) con.error = errno != 0 ? errno : EIO;
}

}  // namespace

Console openconsole() {
  Console con;
#if !defined(_WIN32)
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, as those below it are open.
    if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) continue;
    if (fd == 1) con.stdoutclosed = true;
  }
  const bool terminal = isatty(1) != 0;
#else
  const bool terminal = _isatty(_fileno(stdout)) != 0;
#endif
  std::setvbuf(stdout, gStdoutBuffer, terminal ? _IOLBF : _IOFBF, sizeof gStdoutBuffer);
  return con;
}

// The console writers take printf's form: the compiler checks each format
// against its arguments, and writing allocates nothing, so that the
// no-memory message can still be written.
void report(Console& con, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  if (con.quiet) return;
  std::va_list args;
  va_start(args, format);
  tostdout(con, format, args);
  va_end(args);
}

void complain(Console& con, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list args;
  va_start(args, format);
  if (con.quiet) {
    std::vfprintf(stderr, format, args);
  } else {
    tostdout(con, format, args);
  }
  va_end(args);
}

void tell(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void syncconsole(Console& con) {
  errno = 0;
  if (std::fflush(stdout) != 0 && con.error == 0) con.error = errno != 0 ? errno : EIO;
}

bool closeconsole(Console& con) {
  errno = 0;
  if (std::fflush(stdout) != 0 && con.error == 0) con.error = errno != 0 ? errno : EIO;
  if (std::fclose(stdout) != 0 && con.error == 0 && con.wrote) con.error = errno != 0 ? errno : EIO;
  if (con.error == 0 && con.stdoutclosed && con.wrote) con.error = EBADF;
  if (con.error == 0) return true;
  tell("traksort: standard output: %s\n", std::strerror(con.error));
  return false;
}
