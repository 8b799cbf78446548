// traksort: tidies a waypoint snippet. The command line: the run of
// src/tidy.cpp on real files (the input named, its output put in place
// whole, or the standard streams), with the read pass shared out over
// threads.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#if !defined(WIN32_LEAN_AND_MEAN)
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#endif
#include <sys/stat.h>

#include "console.h"
#include "dostext.h"
#include "options.h"
#include "outputfile.h"
#include "snippet.h"
#include "tidy.h"

// Every allocation of the run comes here, so that a failure can say how
// much it asked for.
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  gFailedRequest = size;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

InputKind inputkind(std::FILE* fp) {
  InputKind k;
#if defined(_WIN32)
  struct _stat64 st;
  if (_fstat64(_fileno(fp), &st) != 0) return k;
  k.folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
  if ((st.st_mode & _S_IFMT) == _S_IFREG) k.size = static_cast<std::uintmax_t>(st.st_size);
#else
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) return k;
  k.folder = S_ISDIR(st.st_mode);
  if (S_ISREG(st.st_mode)) k.size = static_cast<std::uintmax_t>(st.st_size);
#endif
  return k;
}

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
#endif

// True when the input and the output are one file, by any path, link,
// spelling or open descriptor. The name "-" stands for the standard stream.
bool isinput(std::FILE* infp, const std::string& inname, const std::string& outname, bool tostdout) {
  if (inname != kStandardStream && !tostdout) {
    std::error_code ec;
    return std::filesystem::equivalent(inname, outname, ec) && !ec;
  }
#if defined(_WIN32)
  const HANDLE in = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(infp)));
  if (tostdout) return samefile(in, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
  const HANDLE out = CreateFileA(outname.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  const bool same = samefile(in, out);
  CloseHandle(out);
  return same;
#else
  struct stat in, out;
  if (fstat(fileno(infp), &in) != 0) return false;
  if (tostdout ? fstat(1, &out) != 0 : stat(outname.c_str(), &out) != 0) return false;
  return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
#endif
}

// The run's files: the input and the output named on the command line, or
// the standard streams.
class RealFiles : public Files {
 public:
  RealFiles() = default;
  RealFiles(const RealFiles&) = delete;
  RealFiles& operator=(const RealFiles&) = delete;
  ~RealFiles() override = default;

  bool openinput(const std::string& name, InputKind& kind) override {
    fromstdin_ = name == kStandardStream;
    infp_ = fromstdin_ ? standardinput() : std::fopen(name.c_str(), "rb");
    kind = infp_ != nullptr ? inputkind(infp_) : InputKind{};
    return infp_ != nullptr;
  }
  DosReader reader() override { return DosReader(infp_); }
  void closeinput() override {
    if (!fromstdin_) std::fclose(infp_);
  }
  bool isinput(const std::string& inname, const std::string& outname, bool tostdout) override {
    return ::isinput(infp_, inname, outname, tostdout);
  }
  bool openoutput(const std::string& name, bool tostdout) override {
    if (!tostdout) return ::openoutput(of_, name);
    openstandardoutput(of_);
    return true;
  }
  DosWriter writer() override { return DosWriter(of_.fp); }
  bool commitoutput() override { return ::commitoutput(of_); }
  bool abandonoutput(std::string& left) override {
    if (::abandonoutput(of_)) return true;
    left = of_.temp.empty() ? of_.target : of_.temp;
    return false;
  }

 private:
  std::FILE* infp_ = nullptr;
  bool fromstdin_ = false;
  OutputFile of_;
};

}  // namespace

int main(int argc, char** argv) {
  Console con = openconsole();
  catchinterruptions();
  int status = 1;
  try {
    RealFiles files;
    status = runcommand(con, std::vector<std::string>(argv, argv + argc), files, readsplit());
  } catch (const std::bad_alloc&) {
    complain(con, "Unable to allocated %zu bytes for waypoints.\n", gFailedRequest.load());
  }
  return closeconsole(con) ? status : 1;
}
