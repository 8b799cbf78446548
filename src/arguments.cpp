/*
 * Derives the output file name and a one-digit increment from the command-line words, in two
 * independent scans.
 */
#include "arguments.h"

std::string outputname(const std::string& inname) {
  std::string::size_type slash = inname.find_last_of("/\\");
  std::string::size_type base = slash == std::string::npos ? 0 : slash + 1;
  // Searching from base skips dots in directories: "a.b/c" gives "a.b/c.out".
  std::string::size_type dot = inname.find('.', base);
  return inname.substr(0, dot) + ".out";
}

int readincrement(const char* word) {
  const char* p = word;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Only 0 to 9 are taken, so any second digit other than leading zeros refuses.
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Returning at once keeps value at most 99, so long input cannot overflow.
    if (value > 9) return -1;
  }
  // "-0" still gives 0.
  if (negative && value != 0) return -1;
  return static_cast<int>(value);
}
