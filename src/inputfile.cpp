#include "inputfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "pipeline.h"
#include "winapi.h"

namespace {

constexpr char kStandard[] = "-";

#if defined(_WIN32)
// True when two open handles are one file: the same file identifier on the
// same volume, whatever names led to them. A volume number of 0 is unknown
// (wine gives it for a handle inherited as standard input): the identifiers
// then decide, so that a doubtful case is refused rather than overwritten.
bool samefile(HANDLE a, HANDLE b) {
  FILE_ID_INFO x, y;
  if (!GetFileInformationByHandleEx(a, FileIdInfo, &x, sizeof x) ||
      !GetFileInformationByHandleEx(b, FileIdInfo, &y, sizeof y)) {
    return false;
  }
  const bool volume =
      x.VolumeSerialNumber == y.VolumeSerialNumber || x.VolumeSerialNumber == 0 || y.VolumeSerialNumber == 0;
  return volume && std::memcmp(&x.FileId, &y.FileId, sizeof x.FileId) == 0;
}

// True when the open handle `h` and the file `name` are one file.
bool samefile(HANDLE h, const std::string& name) {
  const HANDLE other = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  const bool same = samefile(h, other);
  CloseHandle(other);
  return same;
}

HANDLE handleof(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }
#else
bool samefile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
#endif

#if defined(_WIN32)
// Windows has no inode, and gives an open file another device number than
// its name: size and time alone.
FileStamp stampofstat(const struct _stat64& st) {
  FileStamp f;
  f.known = true;
  f.size = static_cast<unsigned long long>(st.st_size);
  f.seconds = static_cast<long long>(st.st_mtime);
  return f;
}
#else
FileStamp stampofstat(const struct stat& st) {
  FileStamp f;
  f.known = true;
  f.device = static_cast<unsigned long long>(st.st_dev);
  f.inode = static_cast<unsigned long long>(st.st_ino);
  f.size = static_cast<unsigned long long>(st.st_size);
#if defined(__APPLE__)
  f.seconds = static_cast<long long>(st.st_mtimespec.tv_sec);
  f.nanoseconds = static_cast<long long>(st.st_mtimespec.tv_nsec);
#else
  f.seconds = static_cast<long long>(st.st_mtim.tv_sec);
  f.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
#endif
  return f;
}
#endif

}  // namespace

FileStamp stampof(const std::string& name) {
#if defined(_WIN32)
  struct _stat64 st;
  if (_stat64(name.c_str(), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return {};
#else
  struct stat st;
  if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
#endif
  return stampofstat(st);
}

std::vector<std::string> placesof(const std::string& name, bool followed) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = fs::path(name).lexically_normal();
  fs::path folder = p.parent_path();
  if (folder.empty()) folder = ".";
  fs::path where = fs::weakly_canonical(folder, ec);
  if (ec) where = fs::absolute(folder, ec).lexically_normal();
  std::vector<std::string> places = {(where / p.filename()).string()};
  if (followed) {
    const fs::path to = fs::weakly_canonical(p, ec);
    if (!ec && to.string() != places[0]) places.push_back(to.string());
  }
  return places;
}

InputFile::~InputFile() { closeinput(*this); }

void closeinput(InputFile& in) {
  if (in.fp != nullptr && !in.standard) std::fclose(in.fp);
  in.fp = nullptr;
}

namespace {

// Opens `name` for reading only where it is a regular file (or a folder,
// which the caller refuses with its own words): a FIFO is opened without
// waiting for a writer, and closed unread. Null, with errno, when it cannot
// be opened; null with `other` set when it is no regular file.
std::FILE* openregular(const std::string& name, bool& other) {
#if defined(_WIN32)
  struct _stat64 st;
  if (_stat64(name.c_str(), &st) == 0 && (st.st_mode & _S_IFMT) != _S_IFREG && (st.st_mode & _S_IFMT) != _S_IFDIR) {
    other = true;
    return nullptr;
  }
  return std::fopen(name.c_str(), "rb");
#else
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
    close(fd);
    other = true;
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* fp = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
  if (fp == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return fp;
#endif
}

}  // namespace

bool openinput(InputFile& in, const std::string& name, bool regularonly) {
  closeinput(in);
  in.size = 0;
  in.error = 0;
  in.other = false;
  in.stamp = FileStamp{};
  in.standard = name == kStandard;
  if (in.standard) {
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    in.fp = stdin;
  } else {
    errno = 0;
    in.fp = regularonly ? openregular(name, in.other) : std::fopen(name.c_str(), "rb");
    if (in.fp == nullptr) {
      in.error = in.other ? EINVAL : errno != 0 ? errno : ENOENT;
      return false;
    }
  }
  // One look at the open file: a folder (which some systems open like a
  // file) is no input; a regular file's size reserves the table.
#if defined(_WIN32)
  struct _stat64 st;
  if (_fstat64(_fileno(in.fp), &st) != 0) return true;
  const bool folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
  const bool regular = (st.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat st;
  if (fstat(fileno(in.fp), &st) != 0) return true;
  const bool folder = S_ISDIR(st.st_mode);
  const bool regular = S_ISREG(st.st_mode);
#endif
  if (folder) {
    if (!in.standard) std::fclose(in.fp);  // standard input stays open
    in.fp = nullptr;
    in.error = EISDIR;
    return false;
  }
  if (regular) {
    in.size = static_cast<std::uintmax_t>(st.st_size);
    in.stamp = stampofstat(st);
  }
  return true;
}

bool isinput(std::FILE* infp, const std::string& inname, const std::string& outname, bool tostdout) {
  if (inname != kStandard && !tostdout) {
    std::error_code ec;
    return std::filesystem::equivalent(inname, outname, ec) && !ec;
  }
#if defined(_WIN32)
  const HANDLE in = handleof(_fileno(infp));
  return tostdout ? samefile(in, handleof(1)) : samefile(in, outname);
#else
  struct stat in, out;
  if (fstat(fileno(infp), &in) != 0) return false;
  if (tostdout ? fstat(1, &out) != 0 : stat(outname.c_str(), &out) != 0) return false;
  return samefile(in, out);
#endif
}

bool isstandardoutput(const std::string& name) {
  if (name.empty() || name == kStandard) return false;
#if defined(_WIN32)
  return samefile(handleof(1), name);
#else
  struct stat file, out;
  return stat(name.c_str(), &file) == 0 && fstat(1, &out) == 0 && samefile(file, out);
#endif
}

std::size_t readparts(InputFile& in, char* into, std::size_t len, unsigned threads) {
#if defined(_WIN32)
  (void)in, (void)into, (void)len, (void)threads;
  return 0;
#else
  constexpr std::size_t kPart = std::size_t{1} << 22;
  if (in.fp == nullptr || in.size == 0 || len < 2 * kPart) return 0;
  const int fd = fileno(in.fp);
  const off_t base = lseek(fd, 0, SEEK_CUR);
  if (base < 0) return 0;
  const std::size_t parts = (len + kPart - 1) / kPart;
  std::vector<std::size_t> got(parts, 0);
  parallelfor(threads, parts, [&](std::size_t p) {
    const std::size_t from = p * kPart;
    const std::size_t want = len - from < kPart ? len - from : kPart;
    while (got[p] < want) {
      const ssize_t n = pread(fd, into + from + got[p], want - got[p], base + static_cast<off_t>(from + got[p]));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got[p] += static_cast<std::size_t>(n);
    }
  });
  std::size_t read = 0;
  for (std::size_t p = 0; p < parts; ++p) {
    read += got[p];
    if (got[p] < kPart) break;
  }
  if (lseek(fd, base + static_cast<off_t>(read), SEEK_SET) < 0) return 0;
  return read;
#endif
}
