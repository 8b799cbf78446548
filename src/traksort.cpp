// traksort: tidies a waypoint snippet. The command line: the run of
// src/tidy.cpp on real files (the input named, its output put in place
// whole, or the standard streams), with the read pass shared out over
// threads.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"
#include "dostext.h"
#include "inputfile.h"
#include "options.h"
#include "outputfile.h"
#include "run.h"
#include "snippet.h"
#include "walk.h"

// Every allocation of the run comes here, so that a failure can say how
// much it asked for. Every form is replaced, the nothrow and aligned ones
// too, so that what one form gives another form frees (std::stable_sort
// takes its buffer with the nothrow form and gives it back with the plain
// delete).
namespace {

void* allocate(std::size_t size) noexcept { return std::malloc(size != 0 ? size : 1); }

void* allocate(std::size_t size, std::align_val_t align) noexcept {
  auto a = static_cast<std::size_t>(align);
  if (a < sizeof(void*)) a = sizeof(void*);
  const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
#if defined(_WIN32)
  void* p = rounded < size ? nullptr : _aligned_malloc(rounded, a);
#else
  void* p = rounded < size ? nullptr : std::aligned_alloc(a, rounded);
#endif
  return p;
}

// A request that the run cannot do without: the size is recorded for the
// message, and the failure thrown. (The nothrow forms' callers cope.)
void* needed(void* p, std::size_t size) {
  if (p != nullptr) return p;
  gFailedRequest = size;
  throw std::bad_alloc();
}

void release(void* p) noexcept { std::free(p); }

void releasealigned(void* p) noexcept {
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

}  // namespace

void* operator new(std::size_t size) { return needed(allocate(size), size); }
void* operator new[](std::size_t size) { return needed(allocate(size), size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return needed(allocate(size, align), size); }
void* operator new[](std::size_t size, std::align_val_t align) { return needed(allocate(size, align), size); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return allocate(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return allocate(size, align);
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { releasealigned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { releasealigned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { releasealigned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { releasealigned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { releasealigned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { releasealigned(p); }

namespace {

// The run's files: the input and the output named on the command line, or
// the standard streams.
class RealFiles : public Files {
 public:
  RealFiles() = default;
  RealFiles(const RealFiles&) = delete;
  RealFiles& operator=(const RealFiles&) = delete;
  ~RealFiles() override = default;

  // The input.
  bool openinput(const std::string& name, bool regular, std::uintmax_t& size) override {
    // An interruption held while the last file was put in place ends the
    // run here, before this input is begun.
    releaseinterruptions();
    if (!::openinput(in_, name, regular)) {
      error_ = FileError{in_.error, in_.other ? FileError::notregular : FileError::plain};
      return false;
    }
    inname_ = name;
    size = in_.size;
    return true;
  }
  DosReader reader() override { return DosReader(in_.fp); }
  bool readinput(ScriptBytes& bytes) override {
    // A regular file straight into a buffer of the size it says it has, in
    // parts side by side; then what it holds past that, or all of a stream.
    std::size_t room = kTextBuffer;
    if (in_.size > room && in_.size < PTRDIFF_MAX) room = static_cast<std::size_t>(in_.size);
    bytes.data.reset(new char[room]);
    bytes.size = readparts(in_, bytes.data.get(), in_.size > 0 ? room : 0, readsplit().threads);
    for (;;) {
      if (bytes.size < room) {
        const std::size_t n = std::fread(bytes.data.get() + bytes.size, 1, room - bytes.size, in_.fp);
        if (n == 0) break;
        bytes.size += n;
        continue;
      }
      // Full: whether anything follows at all, before the buffer grows.
      char probe[4096];
      const std::size_t n = std::fread(probe, 1, sizeof probe, in_.fp);
      if (n == 0) break;
      room *= 2;
      std::unique_ptr<char[]> more(new char[room]);
      std::memcpy(more.get(), bytes.data.get(), bytes.size);
      std::memcpy(more.get() + bytes.size, probe, n);
      bytes.data = std::move(more);
      bytes.size += n;
    }
    if (std::ferror(in_.fp) == 0) return true;
    error_ = FileError{errno != 0 ? errno : EIO};
    return false;
  }
  void closeinput() override { ::closeinput(in_); }

  // The output.
  bool openoutput(const Output& to) override {
    OutputFile& out = of_.emplace();
    if (to.kind == Output::standard) {
      openstandardoutput(out);
      return true;
    }
    // A replacement is never written in place: it replaces the file whole,
    // or fails and leaves it as it is.
    if (!::openoutput(out, to.name, to.kind == Output::file)) {
      error_ = FileError{out.error};
      return false;
    }
    if (to.kind == Output::file) return true;
    // The file replaced is the input just read: it must be so still when
    // it is replaced.
    out.unchanged = in_.stamp;
    if (to.backup.empty()) return true;
    // NAME a link to NAME+SUFFIX: the copy would take the file's place.
    if (isfileitself(out.target, to.backup)) {
      error_ = FileError{0, FileError::backupisfile};
      return false;
    }
    if (::keepbackup(out, to.backup)) return true;
    error_ = FileError{out.error, FileError::backup};
    return false;
  }
  DosWriter writer() override { return DosWriter(of_->fp); }
  bool commitoutput() override {
    if (::commitoutput(*of_)) {
      of_.reset();  // in place: no longer the run's to give up
      return true;
    }
    error_ = FileError{of_->error, of_->changed ? FileError::changed : FileError::plain};
    return false;
  }
  bool abandonoutput(std::string& left) override {
    if (!of_ || ::abandonoutput(*of_)) return true;
    left = of_->temp.empty() ? of_->target : of_->temp;
    return false;
  }
  FileError error() const override { return error_; }

  // The names.
  bool isinput(const Output& to) override { return ::isinput(in_.fp, inname_, to.name, to.kind == Output::standard); }
  bool isstandardoutput(const std::string& name) override { return ::isstandardoutput(name); }
  std::vector<std::string> places(const std::string& name, bool followed) override { return placesof(name, followed); }
  std::vector<WalkEntry> inputsof(const std::string& name) override { return ::inputsof(name); }

 private:
  InputFile in_;
  std::string inname_;            // the name the input was opened by
  std::optional<OutputFile> of_;  // the output, each one fresh
  FileError error_;
};

}  // namespace

int main(int argc, char** argv) {
  Console con = openconsole();
  // A window opened for this run alone (a double-click, files dropped on
  // the program) closes when the run ends: the run then waits for Enter,
  // so that its messages can be read.
  const bool wait = waitsforenter(consolefacts());
  catchinterruptions();
  int status = 1;
  try {
    RealFiles files;
    status = runcommand(con, std::vector<std::string>(argv, argv + argc), files, readsplit());
  } catch (const std::bad_alloc&) {
    tellnomemory(con);
  }
  if (!closeconsole(con)) status = 1;
  if (wait) waitforenter();
  return status;
}
