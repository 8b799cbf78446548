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
class DosReader {
 public:
  /// Throws std::bad_alloc when its buffer cannot be had.
  explicit DosReader(std::FILE* file) : fp_(file), buf_(new char[kTextBuffer]), data_(buf_.get()) {}
  /// A reader of `size` bytes in memory, which stay the caller's and must
  /// outlive it: the whole input, read as a file of those bytes is.
  DosReader(const char* bytes, std::size_t size);

  /// Reads the next piece into `piece` (room for kPieceMax bytes): the text
  /// up to and including the next line end, but at most kPieceMax bytes,
  /// with carriage returns dropped. Returns its length; 0 at the end of the
  /// input or after a read error.
  std::size_t readpiece(char* piece);

  /// Reads the next piece as readpiece does, without copying it when it
  /// lies whole in the reader's buffer. Returns where it is, in the reader's
  /// buffer (valid until the next read) or in `scratch` (room for kPieceMax
  /// bytes), and sets `n` to its length: 0 at the end of the input or after
  /// a read error.
  const char* nextpiece(char* scratch, std::size_t& n);

  /// Reads up to `want` bytes of the input as they stand, carriage returns
  /// and all, into `to`: what the buffer holds first, then the file, which
  /// is asked for what readpiece would ask for and no more. A Ctrl-Z ends
  /// the input, and is not taken. Returns how many were read, which may be
  /// fewer than `want` with more to come: 0 only at the end of the input or
  /// after a read error.
  std::size_t readraw(char* to, std::size_t want);

  /// The end of the file or a Ctrl-Z was reached.
  bool ended() const { return ended_; }
  /// A read failed other than by reaching the end; error() tells why (an
  /// errno value).
  bool failed() const { return failed_; }
  int error() const { return error_; }
  /// Bytes read from the file so far (a reader on memory: all of them).
  std::uintmax_t taken() const { return taken_; }
  /// A Ctrl-Z ended the input; afterz() bytes after it had been read
  /// already, and whiteafterz() tells whether those are all white space (or
  /// more Ctrl-Z).
  bool ctrlz() const { return ctrlz_; }
  std::size_t afterz() const { return afterz_; }
  bool whiteafterz() const { return whiteafterz_; }

 private:
  std::size_t readblock(char* to);
  void endatctrlz(const char* after, std::size_t n);
  bool refill();
  std::size_t copypiece(char* piece);

  std::FILE* fp_;
  std::unique_ptr<char[]> buf_;
  const char* data_;       // the bytes read: those of buf_, or those in memory
  std::size_t pos_ = 0;    // next unread byte of data_
  std::size_t len_ = 0;    // bytes held in data_
  std::size_t plain_ = 0;  // data_ holds no carriage return or Ctrl-Z before this
  bool ended_ = false;
  bool failed_ = false;
  int error_ = 0;
  std::uintmax_t taken_ = 0;
  bool ctrlz_ = false;
  std::size_t afterz_ = 0;
  bool whiteafterz_ = true;
};

/// Where `len` bytes of input that start where a piece starts can be cut so
/// that the part before the cut is read in the pieces that reading on past
/// it would give: behind the last line feed, else behind the last kPieceMax
/// bytes that make a whole piece (carriage returns do not count). 0 when
/// there is no such place.
std::size_t piececut(const char* bytes, std::size_t len);

/// Where a writer's bytes go when neither a file nor memory takes them as
/// they are: the sink is handed them as they are flushed.
struct DosSink {
  /// Takes `len` bytes; false when they cannot be taken, which fails the
  /// writer (the sink knows why).
  virtual bool take(const char* bytes, std::size_t len) = 0;

 protected:
  ~DosSink() = default;
};

/// An open output file written through a buffer. The file stays the
/// caller's to close.
struct DosWriter {
  /// Throws std::bad_alloc when its buffer cannot be had.
  explicit DosWriter(std::FILE* file) : fp(file), buf(new char[kTextBuffer]) {}
  /// A writer into memory: what it flushes is appended to `text`.
  DosWriter(std::FILE* file, std::string* text) : fp(file), text(text), buf(new char[kTextBuffer]) {}
  /// A writer into a sink.
  explicit DosWriter(DosSink* to) : fp(nullptr), sink(to), buf(new char[kTextBuffer]) {}
  std::FILE* fp;
  std::string* text = nullptr;  ///< where the bytes go instead of fp, when not null
  DosSink* sink = nullptr;      ///< where they go instead of either, when not null
  std::unique_ptr<char[]> buf;
  std::size_t len = 0;  ///< bytes waiting in buf

  /// Some write failed; later writes are dropped. error() tells why: an
  /// errno value, or 0 when a sink refused the bytes (it knows why).
  bool failed() const { return failed_; }
  int error() const { return error_; }
  /// Marks the writer failed, by `error` (an errno value, or 0).
  void fail(int error) {
    failed_ = true;
    error_ = error;
  }

 private:
  bool failed_ = false;
  int error_ = 0;
};

/// Writes `len` bytes of text, each line end as carriage return and line feed.
void writetext(DosWriter& out, const char* text, std::size_t len);

/// Writes a terminated string as text.
void writetext(DosWriter& out, const char* text);

/// Writes `len` bytes as they are, line ends included.
void writebytes(DosWriter& out, const char* bytes, std::size_t len);

/// Hands everything buffered to the file. Returns false if any write failed.
bool flushtext(DosWriter& out);
