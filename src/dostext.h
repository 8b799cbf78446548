// Text files in the DOS convention, the same on every platform: carriage
// returns are dropped and a Ctrl-Z byte ends the input; every line end is
// written as a carriage return and a line feed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

/// The longest piece one read delivers: a line, or this much of a longer one.
constexpr std::size_t kPieceMax = 79;

/// The size of the buffer of a reader or a writer.
constexpr std::size_t kTextBuffer = 1 << 16;

/// An open input file read in pieces, through its descriptor: the stream's
/// own buffer is not used. The file stays the caller's to close.
struct DosReader {
  /// Throws std::bad_alloc when its buffer cannot be had.
  explicit DosReader(std::FILE* file) : fp(file), buf(new char[kTextBuffer]), data(buf.get()) {}
  /// A reader of `size` bytes in memory, which stay the caller's and must
  /// outlive it: the whole input, read as a file of those bytes is.
  DosReader(const char* bytes, std::size_t size);
  std::FILE* fp;
  std::unique_ptr<char[]> buf;
  const char* data;          ///< the bytes read: those of buf, or those in memory
  std::size_t pos = 0;       ///< next unread byte of data
  std::size_t len = 0;       ///< bytes held in data
  std::size_t plain = 0;     ///< data holds no carriage return or Ctrl-Z before this
  bool ended = false;        ///< end of file or Ctrl-Z reached
  bool failed = false;       ///< a read failed other than by reaching the end
  int error = 0;             ///< then the error of the read (an errno value)
  std::uintmax_t taken = 0;  ///< bytes read from the file so far
  bool ctrlz = false;        ///< a Ctrl-Z ended the input
  std::size_t afterz = 0;    ///< bytes after it that had been read already
  bool whiteafterz = true;   ///< those are all white space (or more Ctrl-Z)
};

/// Reads the next piece into `piece` (room for kPieceMax bytes): the text up
/// to and including the next line end, but at most kPieceMax bytes, with
/// carriage returns dropped. Returns its length; 0 at the end of the input
/// or after a read error, which sets `in.failed`.
std::size_t readpiece(DosReader& in, char* piece);

/// Reads the next piece as readpiece does, without copying it when it lies
/// whole in the reader's buffer. Returns where it is, in the reader's buffer
/// (valid until the next read) or in `scratch` (room for kPieceMax bytes),
/// and sets `n` to its length: 0 at the end of the input or after a read
/// error.
const char* nextpiece(DosReader& in, char* scratch, std::size_t& n);

/// Reads up to `want` bytes of the input as they stand, carriage returns
/// and all, into `to`: what the buffer holds first, then the file, which is
/// asked for what readpiece would ask for and no more. A Ctrl-Z ends the
/// input, and is not taken. Returns how many were read, which may be fewer
/// than `want` with more to come: 0 only at the end of the input or after a
/// read error, which sets `in.failed`.
std::size_t readraw(DosReader& in, char* to, std::size_t want);

/// Where `len` bytes of input that start where a piece starts can be cut so
/// that the part before the cut is read in the pieces that reading on past
/// it would give: behind the last line feed, else behind the last kPieceMax
/// bytes that make a whole piece (carriage returns do not count). 0 when
/// there is no such place.
std::size_t piececut(const char* bytes, std::size_t len);

/// An open output file written through a buffer. The file stays the
/// caller's to close.
struct DosWriter {
  /// Throws std::bad_alloc when its buffer cannot be had.
  explicit DosWriter(std::FILE* file) : fp(file), buf(new char[kTextBuffer]) {}
  /// A writer into memory: what it flushes is appended to `text`.
  DosWriter(std::FILE* file, std::string* text) : fp(file), text(text), buf(new char[kTextBuffer]) {}
  std::FILE* fp;
  std::string* text = nullptr;  ///< where the bytes go instead of fp, when not null
  std::unique_ptr<char[]> buf;
  std::size_t len = 0;  ///< bytes waiting in buf
  bool failed = false;  ///< some write failed; later writes are dropped
  int error = 0;        ///< then the error of that write (an errno value)
};

/// Writes `len` bytes of text, each line end as carriage return and line feed.
void writetext(DosWriter& out, const char* text, std::size_t len);

/// Writes a terminated string as text.
void writetext(DosWriter& out, const char* text);

/// Writes `len` bytes as they are, line ends included.
void writebytes(DosWriter& out, const char* bytes, std::size_t len);

/// Hands everything buffered to the file. Returns false if any write failed.
bool flushtext(DosWriter& out);
