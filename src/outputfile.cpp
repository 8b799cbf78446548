#include "outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>
#if defined(_WIN32)
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#endif
#endif

namespace fs = std::filesystem;

namespace {

// The temporary file that an interruption removes, and its descriptor
// (Windows removes no file that is still open); and the backup made ready
// under a temporary name.
std::atomic<const char*> gTemp{nullptr};
std::atomic<int> gTempFd{-1};
std::atomic<const char*> gBackup{nullptr};

static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler reads it");

// A signal that came once the new file had taken its name: it waits for
// releaseinterruptions, as the file is complete.
std::atomic<int> gDeferred{0};

#if defined(_WIN32)
// Ctrl-C comes on a thread of its own, which no mask holds off: while the
// interruptions are held, it is kept for the release.
std::atomic<bool> gHolding{false};
#else
bool gHolding = false;
sigset_t gHeldMask;
#endif

extern "C" void oninterrupt(int sig) {
  const int saved = errno;
#if defined(_WIN32)
  if (gHolding.load()) {
    gDeferred = sig;
    std::signal(sig, oninterrupt);
    return;
  }
#endif
  const char* temp = gTemp.exchange(nullptr);
  if (temp != nullptr) {
#if defined(_WIN32)
    _close(gTempFd.load());
    const bool gone = _unlink(temp) != 0 && errno == ENOENT;
#else
    const bool gone = unlink(temp) != 0 && errno == ENOENT;
#endif
    if (gone) {
      // The rename has just put the new file in place, before the run
      // could hold the interruptions: the file is complete, so the run
      // goes on to end with the status of what it did.
      gDeferred = sig;
#if defined(_WIN32)
      std::signal(sig, oninterrupt);
#endif
      errno = saved;
      return;
    }
  }
  const char* backup = gBackup.exchange(nullptr);
  if (backup != nullptr) {
#if defined(_WIN32)
    _unlink(backup);
#else
    unlink(backup);
#endif
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void closefd(int fd) {
#if defined(_WIN32)
  _close(fd);
#else
  close(fd);
#endif
}

// Records why a step failed, for the caller to tell; returns false.
bool fail(OutputFile& out, int error) {
  out.error = error != 0 ? error : EIO;
  return false;
}

// The errno value of a file system error, which on Windows may come as the
// system's own code.
int errnoof(const std::error_code& ec) {
  const std::error_condition c = ec.default_error_condition();
  return c.category() == std::generic_category() ? c.value() : EIO;
}

// Follows symbolic links from `name` to the file they lead to, which need
// not exist. A relative link is read from the link's own folder.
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
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
#endif
};

// The longest file name the folder `dir` takes.
std::size_t namemax(const fs::path& dir) {
#if defined(_WIN32)
  (void)dir;
  return 255;
#else
  const long most = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return most > 0 ? static_cast<std::size_t>(most) : 255;
#endif
}

// Creates a new file beside `target` and returns its descriptor, or -1
// with errno. Its name is ".NAME." and a random part, NAME cut short where
// that would be longer than the folder allows.
int createtemp(const fs::path& target, std::string& temp) {
  const fs::path dir = target.parent_path();
#if defined(_WIN32)
  constexpr std::size_t kRandom = 8;
#else
  constexpr std::size_t kRandom = 6;
#endif
  const std::string name = target.filename().string();
  const std::size_t most = namemax(dir);
  const std::size_t keep = most > kRandom + 2 ? most - kRandom - 2 : 0;
  const std::string base = "." + name.substr(0, keep) + ".";
#if defined(_WIN32)
  static const char kHex[] = "0123456789abcdef";
  for (unsigned k = 0; k < 100; ++k) {
    unsigned r = static_cast<unsigned>(std::rand()) * 131u + k;
    std::string random;
    for (std::size_t d = 0; d < kRandom; ++d, r >>= 4) random += kHex[r & 15];
    temp = (dir / (base + random)).string();
    int fd = _open(temp.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
#else
  temp = (dir / (base + "XXXXXX")).string();
  return mkstemp(temp.data());
#endif
}

// Opens `name` itself for writing, emptied: the direct write.
bool opendirect(OutputFile& out, const std::string& name) {
  out.direct = true;
  out.fp = std::fopen(name.c_str(), "wb");
  if (out.fp == nullptr) {
    out.target.clear();
    return fail(out, errno);
  }
  out.open = true;
  return true;
}

// Whether a file may not be made in the folder, as opposed to there being
// no room for one there.
bool refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

#if !defined(_WIN32)
// Whether a new file renamed over `target`, an existing file with status
// `st`, would replace it: not in a sticky folder for another user's file,
// nor over an append-only or immutable file.
bool renamable(const fs::path& target, const struct stat& st) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  struct stat dir;
  const uid_t me = geteuid();
  if (stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && me != 0 && st.st_uid != me &&
      dir.st_uid != me) {
    return false;
  }
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  const int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    int flags = 0;
    const bool fixed = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
    close(fd);
    if (fixed) return false;
  }
#endif
  return true;
}
#endif

}  // namespace

OutputFile::~OutputFile() {
  if (open) abandonoutput(*this);
}

bool openoutput(OutputFile& out, const std::string& name, bool direct) {
  out.unchanged = FileStamp{};
  out.changed = false;
  out.backup.clear();
  if (name.empty()) return fail(out, ENOENT);
    // What the name leads to, through every link the system follows.
#if defined(_WIN32)
  std::error_code ec;
  const fs::file_status st = fs::status(name, ec);
  const bool exists = fs::exists(st);
  if (ec && !exists && ec != std::errc::no_such_file_or_directory) return fail(out, errnoof(ec));
  const bool folder = fs::is_directory(st);
  const bool regular = fs::is_regular_file(st);
#else
  struct stat st;
  const bool exists = stat(name.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(out, errno);  // a loop of links, a name too long, ...
  const bool folder = exists && S_ISDIR(st.st_mode);
  const bool regular = exists && S_ISREG(st.st_mode);
#endif
  if (folder) return fail(out, EISDIR);
  // A device, a FIFO, a pipe, a socket or a terminal is written as it is.
  if (exists && !regular) return direct ? opendirect(out, name) : fail(out, EINVAL);

  const fs::path target = followlinks(name);
#if defined(_WIN32)
  if (exists && _access(target.string().c_str(), 2) != 0) return fail(out, errno);
#else
  if (exists && access(target.c_str(), W_OK) != 0) return fail(out, errno);
#endif
  out.target = target.string();
#if !defined(_WIN32)
  if (exists && !renamable(target, st)) return direct ? opendirect(out, out.target) : fail(out, EPERM);
#endif

  int fd = -1;
  int error = 0;
  {
    // An interruption between making the file and recording it would
    // leave the file behind.
    const HeldSignals held;
    std::string temp;
    fd = createtemp(target, temp);
    error = errno;
    if (fd >= 0) {
      out.temp = std::move(temp);
      gTempFd = fd;
      gTemp = out.temp.c_str();
    }
  }
  if (fd < 0) {
    // Where the user may not create a file, an existing one is written in
    // place; lack of room fails, leaving the file as it was.
    if (exists && refused(error) && direct) return opendirect(out, out.target);
    out.target.clear();
    return fail(out, error);
  }
  out.open = true;

  // What the new file takes from the one it replaces, at the commit.
  out.replaces = exists;
#if !defined(_WIN32)
  if (exists) {
    out.owner = static_cast<long>(st.st_uid);
    out.group = static_cast<long>(st.st_gid);
    out.mode = static_cast<unsigned>(st.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    out.mode = 0666u & ~static_cast<unsigned>(mask);
  }
  out.fp = fdopen(fd, "wb");
#else
  out.fp = _fdopen(fd, "wb");
#endif
  if (out.fp == nullptr) {
    error = errno;
#if defined(_WIN32)
    _close(fd);
#else
    close(fd);
#endif
    abandonoutput(out);
    return fail(out, error);
  }
  return true;
}

void openstandardoutput(OutputFile& out) {
  out.standard = true;
  out.direct = true;
  out.open = true;
  out.fp = stdout;
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

namespace {

#if defined(__linux__)
constexpr char kAccessAcl[] = "system.posix_acl_access";

// Whether an extended attribute travels to the file that replaces one: the
// user's own, and the access ACL (as cp --preserve=mode,xattr keeps them).
bool travels(const char* name) { return std::strncmp(name, "user.", 5) == 0 || std::strcmp(name, kAccessAcl) == 0; }

// Whether an error says that the file system has no extended attributes.
bool noattributes(int error) { return error == ENOTSUP || error == ENOSYS; }

// The names of the extended attributes of `file`, each ended by a NUL;
// false, with errno, when they cannot be listed.
bool attributenames(const char* file, std::vector<char>& names) {
  for (;;) {
    const ssize_t size = listxattr(file, nullptr, 0);
    if (size < 0) {
      if (!noattributes(errno)) return false;
      names.clear();
      return true;
    }
    names.resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    const ssize_t got = listxattr(file, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // else it grew meanwhile
  }
}

// The value of the attribute `name` of `file` into `value`; false, with
// errno, when it cannot be read (ENODATA: it went meanwhile).
bool attributevalue(const char* file, const char* name, std::vector<char>& value) {
  for (;;) {
    const ssize_t size = getxattr(file, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    const ssize_t got = getxattr(file, name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// Whether the attribute names hold the access ACL.
bool hasacl(const std::vector<char>& names) {
  for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    if (std::strcmp(&names[at], kAccessAcl) == 0) return true;
  }
  return false;
}

// Limits, in an access ACL as the system stores it (a version, then
// entries of a 16-bit tag, 16-bit permissions and a 32-bit ID, little
// endian), the owning group's entry to what others may do: for a file whose
// group is not the one the entry was for.
void limitgroupentry(std::vector<char>& acl) {
  constexpr unsigned kGroupObj = 0x04, kOther = 0x20;
  constexpr std::size_t kHead = 4, kEntry = 8;
  const auto u16 = [&acl](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(acl[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(acl[at + 1])) << 8;
  };
  unsigned other = 0;
  for (std::size_t at = kHead; at + kEntry <= acl.size(); at += kEntry) {
    if (u16(at) == kOther) other = u16(at + 2);
  }
  for (std::size_t at = kHead; at + kEntry <= acl.size(); at += kEntry) {
    if (u16(at) != kGroupObj) continue;
    const unsigned perm = u16(at + 2) & other;
    acl[at + 2] = static_cast<char>(perm & 0xff);
    acl[at + 3] = static_cast<char>(perm >> 8);
  }
}

// Gives the new file (open as `fd`) the access ACL and the user.*
// attributes among `names`, those of the file `from` it replaces; where
// the group is not kept, the ACL's entry for the owning group does no more
// than others may. Once its mode is set: setting the ACL sets the mode's
// permission bits from it.
bool copyattributes(OutputFile& out, const std::string& from, const std::vector<char>& names, int fd, bool groupkept) {
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    if (!travels(name)) continue;
    if (!attributevalue(from.c_str(), name, value)) {
      if (errno == ENODATA) continue;  // gone meanwhile
      return fail(out, errno);
    }
    if (!groupkept && std::strcmp(name, kAccessAcl) == 0) limitgroupentry(value);
    if (fsetxattr(fd, name, value.data(), value.size(), 0) != 0) return fail(out, errno);
  }
  return true;
}
#endif

#if !defined(_WIN32)
// Gives the temporary file the owner, group and mode it takes from the file
// it replaces; the set-ID bits only where owner and group are kept; and,
// where the system has them, its ACL and user.* attributes.
bool setowner(OutputFile& out) {
  const int fd = fileno(out.fp);
  auto mode = static_cast<mode_t>(out.mode);
  bool groupkept = true;
  if (out.replaces) {
    const auto owner = static_cast<uid_t>(out.owner);
    const auto group = static_cast<gid_t>(out.group);
    struct stat now;
    if (fstat(fd, &now) != 0) return fail(out, errno);
    if (now.st_uid != owner || now.st_gid != group) {
      // Else the group alone, where the user is in it; else the new file
      // stays the user's.
      if (fchown(fd, owner, group) != 0 && fchown(fd, static_cast<uid_t>(-1), group) != 0) {
      }
      if (fstat(fd, &now) != 0) return fail(out, errno);
    }
    if (now.st_uid != owner || now.st_gid != group) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    // A group that is not the file's may do no more than others could.
    groupkept = now.st_gid == group;
    if (!groupkept) mode &= ~static_cast<mode_t>(S_IRWXG & ~((mode & S_IRWXO) << 3));
  }
#if defined(__linux__)
  // An ACL that the new file took from its folder's default ACL goes,
  // unless the file replaced has one: no user or group gains a permission.
  std::vector<char> names;
  if (out.replaces) {
    if (!attributenames(out.target.c_str(), names)) return fail(out, errno);
    if (!hasacl(names) && fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && !noattributes(errno)) {
      return fail(out, errno);
    }
  }
#endif
  if (fchmod(fd, mode) != 0) return fail(out, errno);
#if defined(__linux__)
  return !out.replaces || copyattributes(out, out.target, names, fd, groupkept);
#else
  return true;
#endif
}
#endif

}  // namespace

bool commitoutput(OutputFile& out) {
  if (out.standard) {
    errno = 0;
    const bool ok = std::fflush(stdout) == 0;
    out.fp = nullptr;
    out.open = false;
    return ok || fail(out, errno);
  }
#if !defined(_WIN32)
  if (!out.temp.empty()) {
    errno = 0;
    if (std::fflush(out.fp) != 0) return fail(out, errno);
    if (!setowner(out)) return false;
  }
#endif
  errno = 0;
  const bool closed = std::fclose(out.fp) == 0;
  out.fp = nullptr;
  if (!closed) return fail(out, errno);
  if (out.temp.empty()) {
    out.open = false;
    return true;
  }
  // What was read must still be there: a change saved meanwhile is not
  // overwritten with the tidied earlier text.
  if (out.unchanged.known && stampof(out.target) != out.unchanged) {
    out.changed = true;
    return fail(out, 0);
  }
  // Until the rename an interruption removes the new file and ends the
  // run; from then on the file is in place, and interruptions wait.
  std::error_code ec;
  fs::rename(out.temp, out.target, ec);
  if (ec) return fail(out, errnoof(ec));
  holdinterruptions();
  gTemp = nullptr;
  out.temp.clear();
  if (!out.backuptemp.empty()) {
    // The earlier file now lives only under the backup's temporary name:
    // no interruption removes it any more.
    gBackup = nullptr;
    fs::rename(out.backuptemp, out.backup, ec);
    if (ec) {
      // The earlier file goes back in its place: neither is changed.
      const int error = errnoof(ec);
      fs::rename(out.backuptemp, out.target, ec);
      out.backuptemp.clear();  // in its place, or the earlier file's last copy
      return fail(out, error);
    }
    out.backuptemp.clear();
  }
  out.open = false;
  return true;
}

bool abandonoutput(OutputFile& out) {
  if (out.fp != nullptr && !out.standard) std::fclose(out.fp);
  out.fp = nullptr;
  out.open = false;
  if (!out.backuptemp.empty()) {
    // A link to the file, or a copy of it: the file stays as it is.
    gBackup = nullptr;
    std::remove(out.backuptemp.c_str());
    out.backuptemp.clear();
  }
  if (!out.temp.empty()) {
    gTemp = nullptr;
    if (std::remove(out.temp.c_str()) != 0) return fail(out, errno);
    out.temp.clear();
  } else if (out.direct && !out.target.empty()) {
    // A regular file written in place holds only part of the text now.
    if (std::remove(out.target.c_str()) != 0) return fail(out, errno);
    out.target.clear();
  }
  return true;
}

bool isfileitself(const std::string& file, const std::string& copy) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(copy, ec))) return false;
  return fs::equivalent(file, copy, ec) && !ec;
}

bool keepbackup(OutputFile& out, const std::string& copy) {
  std::error_code ec;
  if (isfileitself(out.target, copy)) return fail(out, EEXIST);
  if (fs::is_directory(fs::symlink_status(copy, ec))) return fail(out, EISDIR);
  for (int tries = 0; tries < 100; ++tries) {
    {
      // Recorded as soon as it is made, for an interruption to remove.
      const HeldSignals held;
      const int fd = createtemp(fs::path(copy), out.backuptemp);
      if (fd < 0) {
        const int error = errno;
        out.backuptemp.clear();
        return fail(out, error);
      }
      closefd(fd);
      gBackup = out.backuptemp.c_str();
    }
    // A link cannot be made over a name that exists: the name made sure
    // of is given up for it, and taken again, unless another took it.
    fs::remove(out.backuptemp, ec);
    fs::create_hard_link(out.target, out.backuptemp, ec);
    if (!ec) {
      out.backup = copy;
      return true;
    }
    if (ec != std::errc::file_exists) {
      fs::copy_file(out.target, out.backuptemp, fs::copy_options::overwrite_existing, ec);
      if (!ec) {
        out.backup = copy;
        return true;
      }
    }
    const int error = errnoof(ec);
    gBackup = nullptr;
    fs::remove(out.backuptemp, ec);
    out.backuptemp.clear();
    if (error != EEXIST) return fail(out, error);
  }
  return fail(out, EEXIST);
}

void catchinterruptions() {
#if defined(_WIN32)
  for (int sig : {SIGINT, SIGTERM}) {
    // One that the run was started with ignored stays so.
    if (std::signal(sig, oninterrupt) == SIG_IGN) std::signal(sig, SIG_IGN);
  }
#else
  struct sigaction act = {};
  act.sa_handler = oninterrupt;
  act.sa_flags = SA_RESTART;
  sigemptyset(&act.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&act.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old = {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;  // as under nohup
    sigaction(sig, &act, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void holdinterruptions() {
#if defined(_WIN32)
  gHolding = true;
#else
  if (gHolding) return;
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, &gHeldMask);
  gHolding = true;
#endif
}

void releaseinterruptions() {
#if defined(_WIN32)
  gHolding = false;
#else
  if (gHolding) {
    gHolding = false;
    sigprocmask(SIG_SETMASK, &gHeldMask, nullptr);  // one held comes now
  }
#endif
  if (const int sig = gDeferred.exchange(0)) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
}
