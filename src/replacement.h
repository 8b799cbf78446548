// The replacement of a whole script's file: made only once the script
// made differs from the file, and put in place whole, or not at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "dostext.h"
#include "files.h"
#include "options.h"

class Replacement final : public DosSink {
 public:
  Replacement(const Options& opt, const std::string& name, std::string_view before, Files& files)
      : opt_(opt), name_(name), before_(before), files_(files) {}

  bool take(const char* bytes, std::size_t len) override;

  /// Whether the script made differs from the file.
  bool changed() const { return out_ || agreed_ != before_.size(); }

  /// Once the script is made: a changed file replaced. False, with the
  /// complaint made and the replacement given up, when that could not be.
  bool finish(Console& con);

 private:
  // Opens the replacement and writes what agreed so far.
  bool open();
  bool put(const char* bytes, std::size_t len);
  bool fail(const std::string& name, FileError error);

  const Options& opt_;
  const std::string& name_;
  std::string_view before_;
  Files& files_;
  std::size_t agreed_ = 0;        // the bytes taken so far, all as in the file
  std::optional<DosWriter> out_;  // the replacement, once something differs
  bool opened_ = false;           // the replacement was opened
  bool failed_ = false;
  bool itself_ = false;     // the copy to keep is the file itself
  std::string failedname_;  // the file a failure was about
  FileError error_;
};

/// Gives up the output; says so when what the run made of it cannot be
/// removed, as that is a partial file the user must remove.
void discard(Console& con, Files& files);

/// Puts the written output in place: the error of the first step that
/// failed (the writes, the commit, or standard output that was closed when
/// the run began), never 0 then; else none (0).
FileError finishoutput(Console& con, Files& files, DosWriter& out, bool tostdout);
