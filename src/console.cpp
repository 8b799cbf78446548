#include "console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "escape.h"
#include "winapi.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Standard output's buffer: messages still get out when the heap is gone.
char gStdoutBuffer[BUFSIZ];

// Appends the formatted text to `to`: its length from `args`, then the text
// from `again`, a second list of the same arguments. This allocates, unlike
// the writes to the standard streams: std::bad_alloc when it cannot grow.
void append(std::string& to, const char* format, std::va_list args, std::va_list again) {
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n <= 0) return;
  const std::size_t at = to.size();
  to.resize(at + static_cast<std::size_t>(n) + 1);
  std::vsnprintf(&to[at], static_cast<std::size_t>(n) + 1, format, again);
  to.resize(at + static_cast<std::size_t>(n));
}

void tostdout(Console& con, const char* format, std::va_list args, std::va_list again) {
  con.wrote = true;
  if (con.out != nullptr) {
    append(*con.out, format, args, again);
  } else if (std::vfprintf(stdout, format, args) < 0 && con.error == 0) {
    con.error = errno != 0 ? errno : EIO;
  }
}

void tostderr(Console& con, const char* format, std::va_list args, std::va_list again) {
  if (con.err != nullptr) {
    append(*con.err, format, args, again);
  } else {
    std::vfprintf(stderr, format, args);
  }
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
// against its arguments, and writing to the standard streams allocates
// nothing, so that the no-memory message can still be written.
void report(Console& con, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  if (con.quiet) return;
  std::va_list args, again;
  va_start(args, format);
  va_start(again, format);
  tostdout(con, format, args, again);
  va_end(again);
  va_end(args);
}

void complain(Console& con, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list args, again;
  va_start(args, format);
  va_start(again, format);
  if (con.quiet) {
    tostderr(con, format, args, again);
  } else {
    tostdout(con, format, args, again);
  }
  va_end(again);
  va_end(args);
}

void tell(Console& con, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list args, again;
  va_start(args, format);
  va_start(again, format);
  tostderr(con, format, args, again);
  va_end(again);
  va_end(args);
}

void tellreason(Console& con, const std::string& name, int error) {
  syncconsole(con);
  tell(con, "traksort: %s: %s\n", escaped(name).c_str(), std::strerror(error != 0 ? error : EIO));
}

void syncconsole(Console& con) {
  if (con.out != nullptr) return;
  errno = 0;
  if (std::fflush(stdout) != 0 && con.error == 0) con.error = errno != 0 ? errno : EIO;
}

bool closeconsole(Console& con) {
  errno = 0;
  if (std::fflush(stdout) != 0 && con.error == 0) con.error = errno != 0 ? errno : EIO;
  if (std::fclose(stdout) != 0 && con.error == 0 && con.wrote) con.error = errno != 0 ? errno : EIO;
  if (con.error == 0 && con.stdoutclosed && con.wrote) con.error = EBADF;
  if (con.error == 0) return true;
  tell(con, "traksort: standard output: %s\n", std::strerror(con.error));
  return false;
}

bool waitsforenter(const ConsoleFacts& facts) {
  return facts.processes == 1 && facts.stdinconsole && facts.stdoutconsole;
}

ConsoleFacts consolefacts() {
  ConsoleFacts facts;
#if defined(_WIN32)
  // Room for two: whether there is more than one is all that matters.
  DWORD attached[2];
  facts.processes = GetConsoleProcessList(attached, 2);
  DWORD mode = 0;
  facts.stdinconsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  facts.stdoutconsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#endif
  return facts;
}

void waitforenter() {
  std::fputs("Press Enter to close this window.\n", stderr);
  std::fflush(stderr);
  for (int c = std::getchar(); c != EOF && c != '\n';) c = std::getchar();
}
