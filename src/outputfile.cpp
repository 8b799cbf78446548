#include "outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#if defined(_WIN32)
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The temporary file that an interruption removes, and its descriptor
// (Windows removes no file that is still open).
std::atomic<const char*> gTemp{nullptr};
std::atomic<int> gTempFd{-1};

static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler reads it");

extern "C" void oninterrupt(int sig) {
  const char* temp = gTemp.exchange(nullptr);
  if (temp != nullptr) {
#if defined(_WIN32)
    _close(gTempFd.load());
    _unlink(temp);
#else
    unlink(temp);
#endif
  }
#if defined(SIGPIPE)
  // A write to a pipe that nobody reads then fails, and the run says so.
  if (sig == SIGPIPE && temp == nullptr) return;
#endif
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Follows symbolic links from `name` to the file they lead to, which need
// not exist.
fs::path followlinks(const std::string& name) {
  fs::path p = name;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
    fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p;
}

// Holds off, while it lives, the signals that remove the temporary file.
// (On Windows Ctrl-C comes on a thread of its own and cannot be held off.)
struct HeldSignals {
#if defined(_WIN32)
  HeldSignals() {}  // not trivial, so that a held object is no unused variable
#else
  sigset_t old;
  HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
#endif
};

// Creates a new file beside `target` and returns its descriptor, or -1.
int createtemp(const fs::path& target, std::string& temp) {
  fs::path dir = target.parent_path();
  std::string base = "." + target.filename().string() + ".";
#if defined(_WIN32)
  for (unsigned k = 0; k < 100; ++k) {
    temp = (dir / (base + std::to_string(static_cast<unsigned>(std::rand()) * 131u + k))).string();
    int fd = _open(temp.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
#else
  temp = (dir / (base + "XXXXXX")).string();
  return mkstemp(temp.data());
#endif
}

bool iswritable(const fs::path& p) {
#if defined(_WIN32)
  return _access(p.string().c_str(), 2) == 0;
#else
  return access(p.c_str(), W_OK) == 0;
#endif
}

}  // namespace

bool openoutput(OutputFile& out, const std::string& name) {
  out = OutputFile{};
  const fs::path target = followlinks(name);
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  const bool exists = fs::exists(st);
  if (exists && !fs::is_regular_file(st)) {
    // A device or a FIFO is written as it is; a folder cannot be.
    out.direct = true;
    out.fp = fs::is_directory(st) ? nullptr : std::fopen(name.c_str(), "wb");
    return out.fp != nullptr;
  }
  if (exists && !iswritable(target)) return false;

  out.target = target.string();
  int fd = -1;
  {
    // An interruption between making the file and recording it would
    // leave the file behind.
    const HeldSignals held;
    std::string temp;
    fd = createtemp(target, temp);
    if (fd >= 0) {
      out.temp = std::move(temp);
      gTempFd = fd;
      gTemp = out.temp.c_str();
    }
  }
  if (fd < 0) {
    if (!exists) {
      out.target.clear();
      return false;
    }
    out.direct = true;
    out.fp = std::fopen(out.target.c_str(), "wb");
    return out.fp != nullptr;
  }

  // The new file gets the old one's permission bits, or those a new file
  // gets here.
#if !defined(_WIN32)
  mode_t mode = 0;
  if (exists) {
    mode = static_cast<mode_t>(st.permissions() & fs::perms::mask);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  out.fp = fdopen(fd, "wb");
#else
  out.fp = _fdopen(fd, "wb");
#endif
  if (out.fp == nullptr) {
    abandonoutput(out);
    return false;
  }
  return true;
}

void openstandardoutput(OutputFile& out) {
  out = OutputFile{};
  out.standard = true;
  out.direct = true;
  out.fp = stdout;
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

bool commitoutput(OutputFile& out) {
  if (out.standard) {
    const bool ok = std::fflush(stdout) == 0;
    out.fp = nullptr;
    return ok;
  }
  const bool closed = std::fclose(out.fp) == 0;
  out.fp = nullptr;
  if (!closed) return false;
  if (out.temp.empty()) return true;
  std::error_code ec;
  fs::rename(out.temp, out.target, ec);
  if (ec) return false;
  gTemp = nullptr;
  out.temp.clear();
  return true;
}

bool abandonoutput(OutputFile& out) {
  if (out.fp != nullptr && !out.standard) std::fclose(out.fp);
  out.fp = nullptr;
  if (!out.temp.empty()) {
    gTemp = nullptr;
    if (std::remove(out.temp.c_str()) != 0) return false;
    out.temp.clear();
  } else if (out.direct && !out.target.empty()) {
    // A regular file written in place holds only part of the text now.
    if (std::remove(out.target.c_str()) != 0) return false;
    out.target.clear();
  }
  return true;
}

void catchinterruptions() {
  for (int sig : {SIGINT, SIGTERM}) std::signal(sig, oninterrupt);
#if !defined(_WIN32)
  for (int sig : {SIGHUP, SIGPIPE}) std::signal(sig, oninterrupt);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}
