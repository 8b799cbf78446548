#include "escape.h"

std::string escaped(std::string_view s, std::size_t most) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  const bool cut = s.size() > most;
  if (cut) s = s.substr(0, most);
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  if (cut) out += "...";
  return out;
}
