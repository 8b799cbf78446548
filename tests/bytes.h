// Byte-string helpers shared by the tests and the fuzz checks: DOS line ends
// both ways, a file read whole, a file that closes itself, and the banner
// every console report begins with. Standard library only, so that the
// end-to-end tests, which do not link the tool's code, can use them too.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

/// The first lines of every console report: the tests' own copy, not the
/// tool's, so that a changed banner fails them.
const std::string kBanner =
    "TRAKSORT - cleans waypoint snippets for use in VORNAK's KORVEN.QC\n"
    "Copyright (c) 2026 The TRAKSORT Authors.  MIT License.\n\n";

/// Every byte of the file at `path` ("" when it cannot be read).
inline std::string readfile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

/// The text with every line end written as CR LF.
inline std::string crlf(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

/// The text with every CR LF read back as LF; other carriage returns stay.
inline std::string lfonly(const std::string& text) {
  std::string s;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    s += text[i];
  }
  return s;
}

struct FileCloser {
  void operator()(std::FILE* fp) const { std::fclose(fp); }
};
/// A stream that is closed when it goes out of scope.
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// The bytes shown quoted, with quotes, backslashes, control bytes and
/// bytes above 126 escaped. Not the tool's escaping in its warnings, which
/// leaves quotes and high bytes as they are: this one must be unambiguous.
inline std::string escaped(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string s = "\"";
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      s += "\\n";
    } else if (c == '\r') {
      s += "\\r";
    } else if (c == '\t') {
      s += "\\t";
    } else if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (u < 0x20 || u > 0x7e) {
      s += "\\x";
      s += kHex[u >> 4];
      s += kHex[u & 15];
    } else {
      s += c;
    }
  }
  return s + "\"";
}

/// Where `got` first differs from `want`: "" when they are equal, otherwise
/// the offset of the first differing byte, its line in `want` (from 1), a
/// short excerpt of both sides around it, and both sizes.
inline std::string difference(const std::string& want, const std::string& got) {
  if (want == got) return "";
  std::size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  std::size_t line = 1;
  for (std::size_t i = 0; i < at; ++i) line += want[i] == '\n';
  const std::size_t from = at < 16 ? 0 : at - 16;
  auto excerpt = [&](const std::string& s) { return from < s.size() ? escaped(s.substr(from, 48)) : "(the end)"; };
  return "first difference at byte " + std::to_string(at) + " (line " + std::to_string(line) + "), from byte " +
         std::to_string(from) + ": want " + excerpt(want) + ", got " + excerpt(got) + "; sizes " +
         std::to_string(want.size()) + " and " + std::to_string(got.size());
}
