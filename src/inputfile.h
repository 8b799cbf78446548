// The input file and what files are: whether the input is a folder and how
// large it is, and whether two names or open files are one file, by any
// path, link, spelling or open descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/// What tells a file's contents apart from an earlier state of the file:
/// its identity, size and time of last change.
struct FileStamp {
  bool known = false;  ///< taken: the file is a regular file
  unsigned long long device = 0, inode = 0;
  unsigned long long size = 0;
  long long seconds = 0, nanoseconds = 0;  ///< the modification time
  bool operator==(const FileStamp& o) const {
    return known == o.known && device == o.device && inode == o.inode && size == o.size && seconds == o.seconds &&
           nanoseconds == o.nanoseconds;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

/// The stamp of the regular file `name` leads to, through links; one that
/// is not `known` when there is none.
FileStamp stampof(const std::string& name);

/// An input opened for reading bytes.
struct InputFile {
  std::FILE* fp = nullptr;  ///< the open file, standard input for "-"
  bool standard = false;    ///< it is standard input, which stays open
  std::uintmax_t size = 0;  ///< the bytes of a regular file (0 for anything else)
  int error = 0;            ///< why it could not be opened: an errno value
  bool other = false;       ///< refused as no regular file (a FIFO, a device)
  FileStamp stamp;          ///< a regular file's, as it was opened

  InputFile() = default;
  /// Closes the input.
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();
};

/// Opens the input `name` ("-" is standard input) in binary mode, closing
/// what `in` held. Returns false, with `in.error`, when it cannot be opened
/// or is a folder. With `regularonly`, a name that leads to anything but a
/// regular file is refused too, with `in.other` set, before a byte is read
/// and without waiting for a FIFO's writer.
bool openinput(InputFile& in, const std::string& name, bool regularonly = false);

/// Closes the input (standard input stays open).
void closeinput(InputFile& in);

/// Reads up to `len` bytes of a regular file, from where the input stands,
/// into `into`: in parts side by side on up to `threads` worker threads,
/// each read at its own offset, which spares a large file the wait of one
/// read after another. Returns the bytes read, those before the first part
/// that came short (the file shrank, or a read failed), and leaves the
/// input behind them, where reading on goes on. Reads nothing, and returns
/// 0, where the input cannot be read so (no regular file, or on Windows).
std::size_t readparts(InputFile& in, char* into, std::size_t len, unsigned threads);

/// True when the input (open as `infp`, named `inname`) and the output
/// `outname`, or standard output when `tostdout`, are one file. The name
/// "-" stands for the standard stream.
bool isinput(std::FILE* infp, const std::string& inname, const std::string& outname, bool tostdout);

/// True when `name` leads to the file that standard output is open on.
bool isstandardoutput(const std::string& name);

/// The places a name stands for, as text that is equal for two names only
/// when they are one name: the name's last part in its folder, the folder's
/// links followed; with `followed`, also the file the name leads to through
/// every link. ("a.qc" and "./a.qc" are one place; a link to a.qc is
/// another name, but leads to a.qc.)
std::vector<std::string> placesof(const std::string& name, bool followed);
