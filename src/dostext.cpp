#include "dostext.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "byterun.h"

namespace {

constexpr char kCtrlZ = 26;

// Where the first byte of the data held that needs a decision of its own,
// other than a line feed, stands: up to there a piece ends only at a line
// feed or after kPieceMax bytes.
std::size_t plainpart(const char* b, std::size_t len) {
  const void* cr = std::memchr(b, '\r', len);
  const std::size_t crat = cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - b) : len;
  const void* cz = std::memchr(b, kCtrlZ, crat);
  return cz != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cz) - b) : crat;
}

// Marks the writer failed, with the error of the write.
void failwrite(DosWriter& out) { out.fail(errno != 0 ? errno : EIO); }

// The length of the run of bytes at the front of `p` (at most `len`) that
// holds no line feed, carriage return or Ctrl-Z.
std::size_t plainrun(const char* p, std::size_t len) { return runwithout(p, len, '\n', '\r', kCtrlZ); }

}  // namespace

// Reads into `to` what the file holds now, at most a buffer's worth: one
// read of its descriptor, so that a pipe is never waited on for more than
// it has (a Ctrl-Z in what came then ends the input without a further
// read). A stream without a descriptor (one in memory) is read through the
// stream. 0 once nothing more comes, the end or the failure marked in `in`.
// A reader on memory has no file: its bytes are all there from the start,
// and the end comes when they are read.
std::size_t DosReader::readblock(char* to) {
  if (fp_ == nullptr) {
    ended_ = true;
    return 0;
  }
  const int fd = fileno(fp_);
  for (;;) {
    errno = 0;
#if defined(_WIN32)
    const long k = fd < 0 ? static_cast<long>(std::fread(to, 1, kTextBuffer, fp_))
                          : _read(fd, to, static_cast<unsigned>(kTextBuffer));
#else
    const long k = fd < 0 ? static_cast<long>(std::fread(to, 1, kTextBuffer, fp_)) : read(fd, to, kTextBuffer);
#endif
    if (k > 0) {
      taken_ += static_cast<std::size_t>(k);
      return static_cast<std::size_t>(k);
    }
    const bool failed = fd < 0 ? std::ferror(fp_) != 0 : k < 0;
    if (!failed) {
      ended_ = true;
    } else if (errno == EINTR && fd >= 0) {
      continue;
    } else {
      failed_ = true;
      error_ = errno != 0 ? errno : EIO;
    }
    return 0;
  }
}

// Ends the input at a Ctrl-Z, with the `n` bytes after it at `after` that
// had been read already, which tell whether anything but white space was
// left unread.
void DosReader::endatctrlz(const char* after, std::size_t n) {
  ended_ = true;
  ctrlz_ = true;
  afterz_ = n;
  for (std::size_t i = 0; i < n && whiteafterz_; ++i) {
    const char c = after[i];
    whiteafterz_ = c == ' ' || (c >= '\t' && c <= '\r') || c == kCtrlZ;
  }
}

// Refills the buffer; false once nothing more can be read.
bool DosReader::refill() {
  if (ended_ || failed_) return false;
  pos_ = 0;
  plain_ = 0;
  len_ = readblock(buf_.get());
  if (len_ == 0) return false;
  plain_ = plainpart(data_, len_);
  return true;
}

// Reads the next piece into `piece` byte by byte, as far as each byte
// needs: carriage returns, Ctrl-Z and the end of the buffer.
std::size_t DosReader::copypiece(char* piece) {
  std::size_t n = 0;
  while (n < kPieceMax) {
    if (pos_ == len_ && !refill()) break;
    // Copy up to the next byte that needs a decision of its own.
    const char* from = data_ + pos_;
    std::size_t avail = len_ - pos_;
    if (avail > kPieceMax - n) avail = kPieceMax - n;
    std::size_t k = plainrun(from, avail);
    std::memcpy(piece + n, from, k);
    n += k;
    pos_ += k;
    if (k < avail) {
      char c = from[k];
      ++pos_;
      if (c == '\r') continue;  // dropped, and takes no room in the piece
      if (c == kCtrlZ) {        // the end mark: nothing after it is read
        endatctrlz(data_ + pos_, len_ - pos_);
        pos_ = len_;
        break;
      }
      piece[n++] = '\n';
      break;
    }
  }
  return n;
}

DosReader::DosReader(const char* bytes, std::size_t size)
    : fp_(nullptr), data_(bytes), len_(size), plain_(plainpart(bytes, size)), taken_(size) {}

const char* DosReader::nextpiece(char* scratch, std::size_t& n) {
  // In the plain part of the buffer a piece is the bytes up to the next line
  // feed, or kPieceMax bytes, when that many are there.
  const std::size_t room = plain_ > pos_ ? plain_ - pos_ : 0;
  if (room > 0) {
    const char* from = data_ + pos_;
    const std::size_t window = room < kPieceMax ? room : kPieceMax;
    // A line is short: a word at a time finds its end sooner than a call.
    const std::size_t nl = runwithout(from, window, '\n');
    if (nl < window || window == kPieceMax) {
      n = nl < window ? nl + 1 : kPieceMax;
      pos_ += n;
      return from;
    }
  }
  n = copypiece(scratch);
  return scratch;
}

std::size_t DosReader::readpiece(char* piece) {
  std::size_t n = 0;
  const char* at = nextpiece(piece, n);
  if (at != piece) std::memcpy(piece, at, n);
  return n;
}

std::size_t DosReader::readraw(char* to, std::size_t want) {
  // The file is read as the piece reader reads it, a buffer's worth at a
  // time, and no further once a Ctrl-Z is seen: a pipe is not waited on, nor
  // a read error met, past the end mark. A whole buffer's worth goes straight
  // into place when there is room for it.
  std::size_t n = 0;
  // Takes the bytes up to a Ctrl-Z among the `k` at `from`, of the `avail`
  // read there.
  auto upto = [&](const char* from, std::size_t k, std::size_t avail) {
    const void* cz = std::memchr(from, kCtrlZ, k);
    if (cz == nullptr) return false;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(cz) - from);
    n += at;
    endatctrlz(from + at + 1, avail - at - 1);
    pos_ = len_;
    return true;
  };
  while (n < want) {
    if (pos_ == len_) {
      if (ended_ || failed_) break;
      if (want - n >= kTextBuffer) {
        const std::size_t k = readblock(to + n);
        if (k == 0 || upto(to + n, k, k)) break;
        n += k;
        continue;
      }
      if (n > 0) break;  // the rest waits for the next chunk, read whole
      if (!refill()) break;
    }
    std::size_t k = len_ - pos_ < want - n ? len_ - pos_ : want - n;
    std::memcpy(to + n, data_ + pos_, k);
    if (upto(data_ + pos_, k, len_ - pos_)) break;
    n += k;
    pos_ += k;
  }
  return n;
}

std::size_t piececut(const char* bytes, std::size_t len) {
  for (std::size_t k = len; k > 0; --k) {
    if (bytes[k - 1] == '\n') return k;
  }
  std::size_t cut = 0;
  std::size_t counted = 0;
  for (std::size_t k = 0; k < len; ++k) {
    if (bytes[k] != '\r' && ++counted % kPieceMax == 0) cut = k + 1;
  }
  return cut;
}

void writetext(DosWriter& out, const char* text, std::size_t len) {
  const char* end = text + len;
  while (text < end && !out.failed()) {
    // Copy up to the next line end, then the line end as CR LF.
    const void* nl = std::memchr(text, '\n', static_cast<std::size_t>(end - text));
    const char* stop = nl != nullptr ? static_cast<const char*>(nl) : end;
    while (text < stop) {
      if (out.len == kTextBuffer && !flushtext(out)) return;
      std::size_t k = static_cast<std::size_t>(stop - text);
      if (k > kTextBuffer - out.len) k = kTextBuffer - out.len;
      std::memcpy(out.buf.get() + out.len, text, k);
      out.len += k;
      text += k;
    }
    if (nl != nullptr) {
      if (out.len + 2 > kTextBuffer && !flushtext(out)) return;
      out.buf[out.len++] = '\r';
      out.buf[out.len++] = '\n';
      ++text;
    }
  }
}

void writetext(DosWriter& out, const char* text) { writetext(out, text, std::strlen(text)); }

void writebytes(DosWriter& out, const char* bytes, std::size_t len) {
  if (out.failed()) return;
  if (len <= kTextBuffer - out.len) {
    if (len > 0) std::memcpy(out.buf.get() + out.len, bytes, len);
    out.len += len;
    return;
  }
  // Too much for the buffer: what it holds goes first, then the bytes.
  if (!flushtext(out) || len == 0) return;
  if (out.text != nullptr) {
    out.text->append(bytes, len);
  } else if (out.sink != nullptr) {
    if (!out.sink->take(bytes, len)) out.fail(0);
  } else if (std::fwrite(bytes, 1, len, out.fp) != len) {
    failwrite(out);
  }
}

bool flushtext(DosWriter& out) {
  if (out.text != nullptr) {
    // Into memory: std::bad_alloc when it cannot grow.
    out.text->append(out.buf.get(), out.len);
    out.len = 0;
    return true;
  }
  if (out.sink != nullptr) {
    if (!out.failed() && out.len > 0 && !out.sink->take(out.buf.get(), out.len)) out.fail(0);
    out.len = 0;
    return !out.failed();
  }
  if (!out.failed() && out.len > 0) {
    if (std::fwrite(out.buf.get(), 1, out.len, out.fp) != out.len) failwrite(out);
  }
  out.len = 0;
  if (!out.failed() && std::fflush(out.fp) != 0) failwrite(out);
  return !out.failed();
}
