// End-to-end tests of running out of memory, on a build of the tool whose
// malloc fails one request of a chosen size: the message names the size of
// that request, the status is 1 and an earlier output stays as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool.h"
#include "waypoints.h"

namespace {

// Valgrind puts its own operator new in place of the tool's, which then
// never asks the failing malloc; it runs its programs with its libraries
// preloaded.
bool undervalgrind() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

TEST(NoMemory, TheRunFailsAndLeavesTheEarlierOutput) {
  if (std::getenv("TRAKSORT_TEST_EXE") != nullptr || std::getenv("TRAKSORT_TEST_RUNNER") != nullptr) {
    GTEST_SKIP() << "the tool under test is another build; this test runs this build's failing twin";
  }
  if (undervalgrind()) GTEST_SKIP() << "under valgrind, whose operator new bypasses the failing malloc";
  const std::size_t n = 1000;
  std::string input = "pre\n";
  for (std::size_t i = 0; i < n; ++i) input += "\t\tSpawnWaypointNum('1 2 3', 1, " + std::to_string(n - i) + ", 0);\n";
  const std::string earlier = "an earlier, good output\r\n";
  struct Case {
    const char* name;
    std::size_t bytes;    // the request that fails
    std::string console;  // after the echo, before the message
  };
  const Case cases[] = {
      {"the table grows past its first room", sizeof(WP) * 2 * MAXPOINTS, ""},
      {"the ordering", sortscratchbytes(n), "\n" + std::to_string(n) + " waypoints read.  Sorting...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "in.qc", input);
    writefile(dir / "in.out", earlier);
    RunSetup setup;
    const std::string bytes = std::to_string(c.bytes);
    setup.inchild = [bytes] { setenv("TRAKSORT_TEST_FAIL_BYTES", bytes.c_str(), 1); };
    Outcome o = runtool(dir.path, {"in.qc"}, setup);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, head({"in.qc"}) + c.console + "Unable to allocated " + bytes + " bytes for waypoints.\n")
        << "standard error: " << o.errors;
    EXPECT_TRUE(samebytes(earlier, readfile(dir / "in.out")));
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc"}));
  }
}

TEST(NoMemory, RoomForALargeInputThatCannotBeHadIsNoFailure) {
  if (std::getenv("TRAKSORT_TEST_EXE") != nullptr || std::getenv("TRAKSORT_TEST_RUNNER") != nullptr) {
    GTEST_SKIP() << "the tool under test is another build; this test runs this build's failing twin";
  }
  if (undervalgrind()) GTEST_SKIP() << "under valgrind, whose operator new bypasses the failing malloc";
  // Large enough that the table is reserved from the input's size.
  std::string input = "pre\n";
  for (std::size_t i = 0; input.size() < (std::size_t{3} << 20); ++i) {
    input += "\t\tSpawnWaypointNum('1 2 3', 1, " + std::to_string(i % 977) + ", 0);\n";
  }
  const std::size_t hint = tablehint(input.size());
  ASSERT_GT(hint, MAXPOINTS);
  TempDir dir;
  writefile(dir / "in.qc", input);
  Outcome plain = runtool(dir.path, {"-o", "plain.out", "in.qc"});
  ASSERT_EQ(plain.status, 0);
  RunSetup setup;
  const std::string bytes = std::to_string(hint * sizeof(WP));
  setup.inchild = [bytes] { setenv("TRAKSORT_TEST_FAIL_BYTES", bytes.c_str(), 1); };
  Outcome o = runtool(dir.path, {"-o", "failed.out", "in.qc"}, setup);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors, "");
  EXPECT_TRUE(samebytes(readfile(dir / "plain.out"), readfile(dir / "failed.out")));
}

}  // namespace
