#include "options.h"

#include "numbers.h"

namespace {

// The first character after the white space and the sign atol skips.
const char* digitsof(const char* word) {
  const char* p = word;
  while (iscspace(*p)) ++p;
  if (*p == '+' || *p == '-') ++p;
  return p;
}

}  // namespace

Options readoptions(const std::vector<std::string>& words) {
  Options o;
  std::size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--") {
      ++i;
      break;
    }
    if (w.size() < 2 || w[0] != '-') break;
    if (w == "-h" || w == "--help") {
      o.help = true;
      return o;
    }
    if (w == "--version") {
      o.version = true;
      return o;
    }
    if (w == "-q" || w == "--quiet") {
      o.quiet = true;
    } else if (w == "--check") {
      o.check = true;
    } else if (w == "--fix") {
      o.fix = true;
    } else if (w == "-o") {
      if (i + 1 == words.size()) {
        o.error = "option '-o' needs a file name";
        return o;
      }
      o.outname = true;
      o.output = words[++i];
    } else {
      o.error = "unknown option '" + w + "'";
      return o;
    }
  }
  if (i < words.size()) {
    o.input = true;
    o.inname = words[i];
    o.rest.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
  }
  return o;
}

std::string outputname(const std::string& inname) {
  std::string::size_type slash = inname.find_last_of("/\\");
  std::string::size_type base = slash == std::string::npos ? 0 : slash + 1;
  std::string::size_type dot = inname.find('.', base);
  return inname.substr(0, dot) + ".out";
}

int readincrement(const char* word) {
  const char* p = digitsof(word);
  const bool negative = p != word && p[-1] == '-';
  // Only 0 to 9 are taken, so any second digit other than leading zeros refuses.
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 9) return -1;
  }
  if (negative && value != 0) return -1;
  return static_cast<int>(value);
}

bool isincrement(const char* word) {
  const char* p = digitsof(word);
  return *p >= '0' && *p <= '9';
}
