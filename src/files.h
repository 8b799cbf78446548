// The seam between the run and the files it reads and writes: the
// command line's real files (traksort.cpp) and the page's in-memory ones
// (inmemory.cpp) are two sides of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dostext.h"
#include "walk.h"

/// Why the last step on a file failed.
struct FileError {
  int error = 0;  ///< an errno value (0 when unknown)
  /// What failed, where the errno value alone does not say.
  enum Why {
    plain,         ///< the step, for the reason `error` gives
    notregular,    ///< openinput: no regular file (a FIFO, a device), where only one was to be opened
    changed,       ///< commitoutput: the file replaced is not as it was read; it changed while the run tidied it
    backup,        ///< openoutput: the backup could not be made ready, for the reason `error` gives
    backupisfile,  ///< openoutput: the backup's name leads to the file replaced itself, not through a link
  } why = plain;
};

/// A whole script as read: its bytes, in a buffer that is not cleared
/// before they are read into it.
struct ScriptBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

/// What output the run opens.
struct Output {
  enum Kind {
    file,         ///< the file `name`, replaced whole where it can be (else written in place, as a device is)
    standard,     ///< standard output
    replacement,  ///< the whole script `name`, the input just read: only ever replaced whole
  } kind = file;
  std::string name;  ///< the file's name, as the messages give it
  /// For a replacement: the name the file replaced is kept under, as it is
  /// now, once the replacement is put in place (and not before); empty for
  /// none.
  std::string backup{};
};

/// How the run reaches its files: the input, the output, and the names.
/// The run opens the input, then the output, then makes the reader and the
/// writer on them; one input and one output are open at a time.
class Files {
 public:
  virtual ~Files() = default;

  // The input.
  /// Opens the input `name` ("-" is standard input); false when it cannot be
  /// opened, a folder among them (EISDIR). Sets `size` to the bytes of a
  /// regular file (0 for anything else). With `regular`, anything but a
  /// regular file (a FIFO, a device) is not opened for reading at all:
  /// false, `notregular`, and nothing read from it.
  virtual bool openinput(const std::string& name, bool regular, std::uintmax_t& size) = 0;
  /// A reader of the open input. Throws std::bad_alloc.
  virtual DosReader reader() = 0;
  /// Reads all of the open input as it is, carriage returns and Ctrl-Z
  /// bytes included, into `bytes` (for the whole scripts of -i and --diff);
  /// false after a read error. Throws std::bad_alloc.
  virtual bool readinput(ScriptBytes& bytes) = 0;
  /// Closes the input, once it is read.
  virtual void closeinput() = 0;

  // The output.
  /// Opens the output `to`; false when it cannot be opened. A replacement
  /// fails so, and the file is not touched, when it cannot be replaced
  /// whole (no regular file, or no temporary file beside it); it is open,
  /// to be abandoned, when only its backup fails (`backup`,
  /// `backupisfile`).
  virtual bool openoutput(const Output& to) = 0;
  /// A writer into the open output. Throws std::bad_alloc.
  virtual DosWriter writer() = 0;
  /// Puts the written output in place (and a replacement's backup); false
  /// when that fails. Once in place, the output is no longer open.
  virtual bool commitoutput() = 0;
  /// Gives up the open output, if there is one, and removes what was made
  /// of it; false when that cannot be removed, with `left` naming what is
  /// left.
  virtual bool abandonoutput(std::string& left) = 0;
  /// Why the last of openinput, readinput, openoutput or commitoutput that
  /// failed did.
  virtual FileError error() const = 0;

  // The names.
  /// True when the output `to` is the open input's file, by whatever name
  /// or stream.
  virtual bool isinput(const Output& to) = 0;
  /// True when the output `name` leads to the file that standard output is
  /// already open on, so that it is written through standard output.
  virtual bool isstandardoutput(const std::string& name) = 0;
  /// The places the name `name` stands for (see placesof), for telling
  /// whether two names are one: the name's own, and with `followed` the
  /// file it leads to.
  virtual std::vector<std::string> places(const std::string& name, bool followed) = 0;
  /// The inputs that a name given to -i, --diff or --check stands for (the
  /// scripts of a folder, as inputsof() in walk.h finds them).
  virtual std::vector<WalkEntry> inputsof(const std::string& name) = 0;
};
