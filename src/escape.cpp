#include "escape.h"

#include <cstdint>

namespace {

// The length of the UTF-8 sequence at the front of `s` and the character
// it encodes, or 0 when it is no valid sequence.
std::size_t utf8at(std::string_view s, std::uint32_t& cp) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  // 0xf5 to 0xff start no sequence at all.
  const std::size_t n = c >= 0xf5 ? 0 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c <= 0xdf ? 2 : 0;
  if (n == 0 || s.size() < n) return 0;
  cp = c & (0x7fu >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xc0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3fu);
  }
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

// A character that shows as nothing or as a blank, or turns the text
// around: C1 controls, the non-breaking and typographic spaces, the soft
// hyphen, the zero-width and direction marks, the byte order mark.
bool isinvisible(std::uint32_t cp) {
  return cp <= 0xa0 || cp == 0xad || (cp >= 0x2000 && cp <= 0x200f) || (cp >= 0x2028 && cp <= 0x202f) ||
         (cp >= 0x205f && cp <= 0x206f) || cp == 0xfeff || (cp >= 0xfff9 && cp <= 0xfffb);
}

}  // namespace

std::string escaped(std::string_view s, std::size_t most) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  const bool cut = s.size() > most;
  if (cut) s = s.substr(0, most);
  out.reserve(s.size());
  const auto hex = [&](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      std::uint32_t cp = 0;
      const std::size_t n = utf8at(s.substr(i), cp);
      if (n != 0 && !isinvisible(cp)) {
        out.append(s.substr(i, n));
      } else {
        for (std::size_t k = 0; k < (n == 0 ? 1 : n); ++k) hex(static_cast<unsigned char>(s[i + k]));
      }
      if (n > 1) i += n - 1;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      hex(c);
    } else {
      out += s[i];
    }
  }
  if (cut) out += "...";
  return out;
}

std::string unusualbyte(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c >= 0x20 && c < 0x7f) || c == '\t') continue;
    std::uint32_t cp = c;
    const std::size_t n = c >= 0x80 ? utf8at(s.substr(i), cp) : 1;
    if (n == 0) return "the byte " + escaped(s.substr(i, 1));
    const std::string bytes = " (" + escaped(s.substr(i, n)) + ")";
    switch (cp) {
      case 0xa0:
        return "a non-breaking space" + bytes;
      case 0xfeff:
        return "a byte order mark" + bytes;
      case 0x200b:
        return "a zero-width space" + bytes;
      default:
        return (cp >= 0x2000 && cp <= 0x200a ? "a typographic space" : "an unusual character") + bytes;
    }
  }
  return "";
}
