// End-to-end runs on hostile inputs: very large files, very long lines,
// files of nothing but one odd byte. Each must complete with the exact
// output, leave the input as it was, and never crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool.h"

namespace {

const std::string kCrlfTrailer = crlf(kTrailer);

// Runs the tool on `input`, checks the console of a completed run with
// `statements` statements, the status and that the input is unchanged, and
// returns the output bytes.
std::string completedrun(const std::string& input, std::size_t statements) {
  TempDir dir;
  writefile(dir / "in.qc", input);
  Outcome o = runtool(dir.path, {"in.qc"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, head({"in.qc"}) + counts(statements, "in.out")) << "standard error: " << o.errors;
  EXPECT_TRUE(samebytes(input, readfile(dir / "in.qc"))) << "the input changed";
  return readfile(dir / "in.out");
}

// A completed run whose output is exactly `output`.
void expectrun(const std::string& input, std::size_t statements, const std::string& output) {
  EXPECT_TRUE(samebytes(output, completedrun(input, statements)));
}

TEST(Fault, FilesOfOneOddByte) {
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  std::string high;
  for (int i = 0; i < 100000; ++i) high += static_cast<char>(128 + i % 128);
  const Case cases[] = {
      {"carriage returns only", std::string(100000, '\r'), kCrlfTrailer},
      {"Ctrl-Z only", std::string(100000, '\x1a'), kCrlfTrailer},
      {"NUL only", std::string(100000, '\0'), std::string(100000, '\0') + kCrlfTrailer},
      {"bytes above 127 only", high, high + kCrlfTrailer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectrun(c.input, 0, c.output);
  }
}

TEST(Fault, OneLineOfOneMegabyte) {
  // Without a marker it is all preamble and comes out whole.
  std::string line(1 << 20, 'q');
  expectrun(line + "\n", 0, line + "\r\n" + kCrlfTrailer);
}

TEST(Fault, TenThousandStatementsOnOneLine) {
  // The line is read in pieces of 79 characters; a piece that holds a
  // whole marker is a statement, the others are dropped or, before the
  // first statement, copied.
  const std::string one = "SpawnWaypointNum('1 2 3', 1, 2, 0); ";
  std::string line;
  for (int i = 0; i < 10000; ++i) line += one;
  line += "\n";
  std::size_t statements = 0;
  std::string preamble;
  for (std::size_t at = 0; at < line.size(); at += 79) {
    std::string piece = line.substr(at, 79);
    if (piece.find("SpawnWaypointNum") != std::string::npos) {
      ++statements;
    } else if (statements == 0) {
      preamble += piece;
    }
  }
  ASSERT_GT(statements, 4000u);  // most pieces of 79 hold a whole marker

  std::string got = completedrun(line, statements);
  EXPECT_EQ(got.compare(0, preamble.size(), preamble), 0);
  ASSERT_GE(got.size(), kCrlfTrailer.size());
  EXPECT_EQ(got.substr(got.size() - kCrlfTrailer.size()), kCrlfTrailer);
  std::size_t lines = 0;
  for (std::size_t at = got.find("\t\tSpawnWaypointNum('"); at != std::string::npos;
       at = got.find("\t\tSpawnWaypointNum('", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, statements);
}

TEST(Fault, AnInputOf100Megabytes) {
  // Two million statements in reverse order of number, each team
  // renumbered; the output is built here line by line.
  const int count = 2000000;
  std::string input = "// big\n";
  input.reserve(105u << 20);
  std::string want = "// big\r\n";
  want.reserve(110u << 20);
  for (int i = count - 1; i >= 0; --i) {
    input +=
        "\t\tSpawnWaypointNum('-1024.5 768 40.25', " + std::to_string(i % 4) + ", " + std::to_string(i) + ", 0);\n";
  }
  for (int team = 0; team < 4; ++team) {
    want += "\r\n";
    for (int k = 0; k < count / 4; ++k) {
      want +=
          "\t\tSpawnWaypointNum('-1024.5 768.0 40.2', " + std::to_string(team) + ", " + std::to_string(k) + ", 0);\r\n";
    }
  }
  want += kCrlfTrailer;
  ASSERT_GE(input.size(), 100u << 20);

  TempDir dir;
  writefile(dir / "in.qc", input);
  Outcome o = runtool(dir.path, {"in.qc", "1"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console.substr(o.console.size() - counts(count, "in.out").size()), counts(count, "in.out"));
  EXPECT_TRUE(samebytes(want, readfile(dir / "in.out")));
  EXPECT_TRUE(samebytes(input, readfile(dir / "in.qc"))) << "the input changed";
}

}  // namespace
