#include "inmemory.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "files.h"
#include "options.h"
#include "run.h"
#include "snippet.h"

namespace {

// The files of tidy(): the input is the bytes given, under any name; the
// output is a string, and so is the picture, the output that has its name.
class MemoryFiles : public Files {
 public:
  MemoryFiles(std::string_view input, std::string& output, std::string name, std::string picturename)
      : input_(input), output_(output), name_(std::move(name)), picturename_(std::move(picturename)) {}
  // The input. Only the input's own name names a file here; any other
  // word that the command line takes for an input is a file that does not
  // exist.
  bool openinput(const std::string& name, bool /*regular*/, std::uintmax_t& size) override {
    error_ = FileError{name == name_ ? 0 : ENOENT};
    size = input_.size();
    return error_.error == 0;
  }
  DosReader reader() override { return DosReader(input_.data(), input_.size()); }
  bool readinput(ScriptBytes& bytes) override {
    bytes.data.reset(new char[input_.size()]);
    bytes.size = input_.size();
    std::memcpy(bytes.data.get(), input_.data(), input_.size());
    return true;
  }
  void closeinput() override {}

  // The output.
  bool openoutput(const Output& to) override {
    const bool picture = to.kind == Output::file && !picturename_.empty() && to.name == picturename_;
    open_ = picture ? &picture_ : &output_;
    open_->clear();
    if (to.kind == Output::replacement) replaced_ = true;
    return true;
  }
  DosWriter writer() override { return DosWriter(nullptr, open_); }
  bool commitoutput() override {
    open_ = nullptr;
    return true;
  }
  bool abandonoutput(std::string& /*left*/) override {
    if (open_ != nullptr) open_->clear();
    return true;
  }
  FileError error() const override { return error_; }

  // The names: each is only itself, there being no links, folders or
  // standard output here.
  bool isinput(const Output& to) override { return to.kind != Output::standard && to.name == name_; }
  bool isstandardoutput(const std::string& /*name*/) override { return false; }
  std::vector<std::string> places(const std::string& name, bool /*followed*/) override { return {name}; }
  std::vector<WalkEntry> inputsof(const std::string& name) override { return {WalkEntry{name, 0}}; }

  /// The picture, once written.
  std::string& picture() { return picture_; }
  /// True when a whole script was written again.
  bool replaced() const { return replaced_; }

 private:
  bool replaced_ = false;
  FileError error_;
  std::string_view input_;
  std::string& output_;
  std::string name_;
  std::string picturename_;  // empty for none
  std::string picture_;
  std::string* open_ = nullptr;  // the output open
};

}  // namespace

TidyResult tidy(std::string_view input, const TidyOptions& options) {
  TidyResult r;
  // The name is the name of the bytes given: "-" would be standard input,
  // which is not there (a whole script would come back unchanged), and a
  // name that begins with '-' follows "--", as on the command line.
  if (options.name == kStandardStream) {
    r.warnings = "traksort: the name '-' stands for standard input; give the bytes the name of their file\n";
    r.status = 1;
    return r;
  }
  std::vector<std::string> argv = {"traksort"};
  if (options.mode == Mode::fix) argv.emplace_back("--fix");
  if (options.mode == Mode::script) argv.emplace_back("-i");
  const std::string picturename = options.svg ? options.name + ".svg" : std::string();
  if (options.svg) {
    argv.emplace_back("--svg");
    argv.push_back(picturename);
  }
  if (!options.name.empty() && options.name[0] == '-') argv.emplace_back("--");
  argv.push_back(options.name);
  if (!options.increment.empty()) argv.push_back(options.increment);
  Console con;
  con.out = &r.report;
  con.err = &r.warnings;
  MemoryFiles files(input, r.output, options.name, picturename);
  try {
    r.status = runcommand(con, argv, files, ReadSplit{});
    // A whole script is the file as the run leaves it: as it was, unless
    // it was written again.
    if (options.mode == Mode::script && !files.replaced()) r.output.assign(input);
    r.svg = std::move(files.picture());
  } catch (const std::bad_alloc&) {
    tellnomemory(con);
    r.status = 1;
  }
  return r;
}
