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
    plain,       ///< the step, for the reason `error` gives
    notregular,  ///< openinput: no regular file (a FIFO, a device), where only one was to be opened
    changed,     ///< commitoutput: the file replaced is not as it was read; it changed while the run tidied it
  } why = plain;
};

/// A whole script as read: its bytes, in a buffer that is not cleared
/// before they are read into it.
struct ScriptBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

/// How the run reaches its input and its output. The run opens the input,
/// then the output, then makes the reader and the writer on them.
class Files {
 public:
  virtual ~Files() = default;
  /// Opens the input `name` ("-" is standard input); false when it cannot be
  /// opened, a folder among them (EISDIR). Sets `size` to the bytes of a
  /// regular file (0 for anything else). With `regular`, anything but a
  /// regular file (a FIFO, a device) is not opened for reading at all:
  /// false, `notregular`, and nothing read from it.
  virtual bool openinput(const std::string& name, bool regular, std::uintmax_t& size) = 0;
  /// A reader of the open input. Throws std::bad_alloc.
  virtual DosReader reader() = 0;
  /// Closes the input, once it is read.
  virtual void closeinput() = 0;
  /// True when the output `outname` (standard output when `tostdout`) is the
  /// open input `inname`.
  virtual bool isinput(const std::string& inname, const std::string& outname, bool tostdout) = 0;
  /// Opens the output `name`, or standard output when `tostdout`; false when
  /// it cannot be opened.
  virtual bool openoutput(const std::string& name, bool tostdout) = 0;
  /// A writer into the open output. Throws std::bad_alloc.
  virtual DosWriter writer() = 0;
  /// Puts the written output in place; false when that fails.
  virtual bool commitoutput() = 0;
  /// Gives up the output and removes what was made of it; false when that
  /// cannot be removed, with `left` naming what is left.
  virtual bool abandonoutput(std::string& left) = 0;
  /// Why the last of openinput, readinput, openoutput, commitoutput or
  /// writefile that failed did.
  virtual FileError error() const = 0;
  /// True when the output `name` leads to the file that standard output is
  /// already open on, so that it is written through standard output.
  virtual bool isstandardoutput(const std::string& /*name*/) { return false; }

  // The whole scripts of -i and --diff.
  /// Reads all of the open input as it is, carriage returns and Ctrl-Z
  /// bytes included, into `bytes`; false after a read error. Throws
  /// std::bad_alloc.
  virtual bool readinput(ScriptBytes& bytes) = 0;
  /// Opens the output that replaces the file `name` whole: false when it
  /// cannot be replaced so (no regular file, or no temporary file beside
  /// it), and the file is not touched.
  virtual bool openreplacement(const std::string& name) = 0;
  /// Keeps the file the open replacement replaces, as it is now, under the
  /// name `copy` once the replacement is put in place (and not before);
  /// false when that cannot be made ready.
  virtual bool keepcopy(const std::string& copy) = 0;
  /// True when the name `copy` leads to the very file that the open
  /// replacement replaces, not through a link.
  virtual bool isreplaced(const std::string& /*copy*/) { return false; }
  /// The inputs that a name given to -i, --diff or --check stands for (the
  /// scripts of a folder, as inputsof() in walk.h finds them): the name
  /// itself where there are no folders.
  virtual std::vector<WalkEntry> inputsof(const std::string& name) { return {WalkEntry{name, 0}}; }

  /// Writes `bytes` as the file `name`, replaced whole as an output is
  /// (after the output is put in place, never beside it); false when that
  /// fails, with `opened` telling whether the file could be opened.
  virtual bool writefile(const std::string& name, std::string_view bytes, bool& opened) = 0;
  /// The places the name `name` stands for (see placesof), for telling
  /// whether two names are one: the name's own, and with `followed` the
  /// file it leads to.
  virtual std::vector<std::string> places(const std::string& name, bool /*followed*/) { return {name}; }
};
