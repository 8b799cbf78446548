// Writes a generated waypoint snippet to standard output:
//   gensnippet COUNT random|twokeys|sqrt [SEED]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "snippetgen.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gensnippet COUNT random|twokeys|sqrt [SEED]\n");
    return 2;
  }
  std::string s = makesnippet(std::atol(argv[1]), argv[2], argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
  return std::fwrite(s.data(), 1, s.size(), stdout) == s.size() ? 0 : 1;
}
