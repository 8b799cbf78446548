// Byte-string helpers shared by the tests and the fuzz checks: DOS line ends
// both ways and a file that closes itself. Standard library only, so that
// the end-to-end tests, which do not link the tool's code, can use them too.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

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
