#include "options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OutputName, ReplacesTheFirstDotOfTheFileName) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"WAYS", "WAYS.out"},
      {"ways.txt", "ways.out"},
      {"my.ways.txt", "my.out"},
      {"../ways.txt", "../ways.out"},
      {"..\\ways.txt", "..\\ways.out"},
      {"./ways.txt", "./ways.out"},
      {"maps.d/ways", "maps.d/ways.out"},
      {"maps.d\\ways", "maps.d\\ways.out"},
      {".ways", ".out"},
      {"dir/.ways", "dir/.out"},
      {"ways.", "ways.out"},
      {"WAYS.out", "WAYS.out"},
      {"dir/", "dir/.out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(outputname(c.in), c.out);
  }
}

TEST(OutputName, AnyLength) {
  std::string in = std::string(5000, 'w') + ".txt";
  EXPECT_EQ(outputname(in), std::string(5000, 'w') + ".out");
}

TEST(ReadIncrement, ZeroToNineOrRefused) {
  struct Case {
    const char* word;
    int value;  // -1: refused
  };
  const Case cases[] = {
      {"0", 0},
      {"1", 1},
      {"9", 9},
      {"3x", 3},
      {"word", 0},
      {"", 0},
      {" 5", 5},
      {"\t3", 3},
      {"\n\v\f\r 4", 4},
      {"+4", 4},
      {"-0", 0},
      {"09", 9},
      {"0000000000000000000002", 2},
      {"10", -1},
      {"12", -1},
      {"-1", -1},
      {"65537", -1},
      {"-65535", -1},
      {"99999999999999999999999", -1},
      {"- 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(readincrement(c.word), c.value);
  }
}

}  // namespace
