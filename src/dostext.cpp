#include "dostext.h"

#include <cstring>

namespace {

constexpr char kCtrlZ = 26;

// Refills the buffer; false once nothing more can be read.
bool refill(DosReader& in) {
  if (in.ended || in.failed) return false;
  in.pos = 0;
  in.len = std::fread(in.buf, 1, sizeof in.buf, in.fp);
  if (in.len > 0) return true;
  // A short read is only the end of the input if the stream says so.
  if (std::ferror(in.fp)) in.failed = true;
  else in.ended = true;
  return false;
}

}  // namespace

std::size_t readpiece(DosReader& in, char* piece) {
  std::size_t n = 0;
  while (n < kPieceMax) {
    if (in.pos == in.len && !refill(in)) break;
    // Copy up to the next byte that needs a decision of its own.
    const char* from = in.buf + in.pos;
    std::size_t avail = in.len - in.pos;
    if (avail > kPieceMax - n) avail = kPieceMax - n;
    std::size_t k = 0;
    while (k < avail) {
      char c = from[k];
      if (c == '\n' || c == '\r' || c == kCtrlZ) break;
      ++k;
    }
    std::memcpy(piece + n, from, k);
    n += k;
    in.pos += k;
    if (k < avail) {
      char c = from[k];
      ++in.pos;
      if (c == '\r') continue;  // dropped, and takes no room in the piece
      if (c == kCtrlZ) {        // the end mark: nothing after it is read
        in.ended = true;
        in.pos = in.len;
        break;
      }
      piece[n++] = '\n';
      break;
    }
  }
  return n;
}

void writetext(DosWriter& out, const char* text, std::size_t len) {
  if (out.failed) return;
  static constexpr std::size_t kRoom = sizeof out.buf - 1;  // a CR LF pair never splits
  for (std::size_t i = 0; i < len; ++i) {
    if (out.len >= kRoom) {
      if (!flushtext(out)) return;
    }
    char c = text[i];
    if (c == '\n') out.buf[out.len++] = '\r';
    out.buf[out.len++] = c;
  }
}

void writetext(DosWriter& out, const char* text) { writetext(out, text, std::strlen(text)); }

bool flushtext(DosWriter& out) {
  if (!out.failed && out.len > 0) {
    if (std::fwrite(out.buf, 1, out.len, out.fp) != out.len) out.failed = true;
  }
  out.len = 0;
  if (!out.failed && std::fflush(out.fp) != 0) out.failed = true;
  return !out.failed;
}
