// End-to-end tests of running out of memory, on a build of the tool whose
// malloc fails one request of a chosen size: the message names the size of
// that request, the status is 1 and an earlier output stays as it was. And
// the pipeline of the tool's threads, in this program, whose own operator
// new fails a request on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "inmemory.h"
#include "maps.h"
#include "pipeline.h"
#include "tool.h"
#include "waypoints.h"

// From now, the k-th request of memory fails (tests/failingnew.cpp); -1:
// none.
void failnew(long k);
// Whether the request chosen by failnew has been made, and failed.
bool failnewfired();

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
  for (std::size_t i = 0; i < n; ++i) {
    input += "\t\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', 1, " + std::to_string(n - i) + ", 0);\n";
  }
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

#if defined(FAILINGCALLS)
TEST(NoMemory, AnOutputInPlaceStaysWhenThePictureRunsOut) {
  if (std::getenv("TRAKSORT_TEST_EXE") != nullptr || std::getenv("TRAKSORT_TEST_RUNNER") != nullptr) {
    GTEST_SKIP() << "the tool under test is another build; this test runs this build's failing twin";
  }
  if (undervalgrind()) GTEST_SKIP() << "under valgrind, whose operator new bypasses the failing malloc";
  // The output is written in place (no file may be made in its folder),
  // and is whole once it is put there; the picture that follows it runs
  // out of memory for its points. The output is the run's, and stays.
  const std::size_t n = 1000;
  std::string input = "pre\n";
  for (std::size_t i = 0; i < n; ++i) {
    input += "\t\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', 1, " + std::to_string(n - i) + ", 0);\n";
  }
  TempDir dir;
  writefile(dir / "in.qc", input);
  Outcome plain = runtool(dir.path, {"-o", "plain.out", "in.qc"});
  ASSERT_EQ(plain.status, 0) << plain.errors;
  writefile(dir / "in.out", "an earlier output\r\n");
  RunSetup setup;
  const std::string bytes = std::to_string(n * sizeof(MapPoint));
  setup.inchild = [bytes] {
    setenv("LD_PRELOAD", FAILINGCALLS, 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    setenv("TRAKSORT_TEST_FAIL_MKSTEMP", "13", 1);  // EACCES: no file may be made in the folder
    setenv("TRAKSORT_TEST_FAIL_BYTES", bytes.c_str(), 1);
  };
  Outcome o = runtool(dir.path, {"--svg", "in.svg", "in.qc"}, setup);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, head({"--svg", "in.svg", "in.qc"}) + "\n1000 waypoints read.  Sorting...\n" +
                           "\n1000 sorted/renumbered waypoints written to in.out\n\n" + "Unable to allocated " + bytes +
                           " bytes for waypoints.\n")
      << "standard error: " << o.errors;
  EXPECT_TRUE(samebytes(readfile(dir / "plain.out"), readfile(dir / "in.out")));
  EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc", "plain.out"}));
}
#endif

TEST(NoMemory, AWorkerThreadRunsOut) {
  if (std::getenv("TRAKSORT_TEST_EXE") != nullptr || std::getenv("TRAKSORT_TEST_RUNNER") != nullptr) {
    GTEST_SKIP() << "the tool under test is another build; this test runs this build's failing twin";
  }
  if (undervalgrind()) GTEST_SKIP() << "under valgrind, whose operator new bypasses the failing malloc";
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: the read starts no worker";
  // Long enough that the read is shared out: the records of a chunk, which
  // only a worker holds, grow to 4096.
  const std::size_t n = 30000;
  std::string input = "pre\n";
  for (std::size_t i = 0; i < n; ++i)
    input += "\t\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', " + std::to_string(1 + i / 977) + ", " +
             std::to_string(i % 977) + ", 0);\n";
  const std::string earlier = "an earlier, good output\r\n";
  TempDir dir;
  writefile(dir / "in.qc", input);
  writefile(dir / "in.out", earlier);
  RunSetup setup;
  const std::string bytes = std::to_string(sizeof(WP) * 4096);
  setup.inchild = [bytes] { setenv("TRAKSORT_TEST_FAIL_BYTES", bytes.c_str(), 1); };
  Outcome o = runtool(dir.path, {"in.qc"}, setup);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, head({"in.qc"}) + "Unable to allocated " + bytes + " bytes for waypoints.\n")
      << "standard error: " << o.errors;
  EXPECT_TRUE(samebytes(earlier, readfile(dir / "in.out")));
  EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc"}));
}

TEST(NoMemory, ThePipelineStartsTheThreadsItHasMemoryFor) {
  // Every request from the start of the pipeline on fails in turn: the run
  // either ends with std::bad_alloc or drains every block in order, on the
  // threads it could start; it never ends the program. Some of the failed
  // requests are for threads, which it does without.
  int wentwithout = 0;  // runs that drained every block although a request failed
  for (long k = 0; k < 12; ++k) {
    SCOPED_TRACE("request " + std::to_string(k) + " fails");
    std::vector<std::size_t> drained;
    drained.reserve(20);
    bool threw = false;
    failnew(k);
    try {
      pipeline(
          3, 4, [](std::size_t b) { return b < 20; }, [](std::size_t) {}, [&](std::size_t b) { drained.push_back(b); });
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool fired = failnewfired();
    failnew(-1);
    if (!threw) {
      std::vector<std::size_t> all;
      for (std::size_t b = 0; b < 20; ++b) all.push_back(b);
      EXPECT_EQ(drained, all);
      if (fired) ++wentwithout;
    }
  }
  EXPECT_GT(wentwithout, 0) << "no run went on without the thread it could not start";
}

// The page's run, in memory: each request in turn fails. Once the report
// says the output is written, the output is whole however the picture
// after it runs out, as the command line keeps its file.
TEST(NoMemory, ThePageKeepsAWrittenOutputWhenThePictureRunsOut) {
  const std::string snippet = "\t\tSpawnWaypointNum('1 2 3', 1, 0, 0);\n\t\tSpawnWaypointNum('4 5 6', 2, 1, 0);\n";
  const TidyOptions options{"", Mode::snippet, "a.qc", true};
  const TidyResult whole = tidy(snippet, options);
  ASSERT_EQ(whole.status, 0);
  ASSERT_FALSE(whole.svg.empty());
  int written = 0;  // runs that ran out after the output was written
  for (long k = 0;; ++k) {
    SCOPED_TRACE("request " + std::to_string(k) + " fails");
    failnew(k);
    TidyResult got;
    bool threw = false;
    try {
      got = tidy(snippet, options);
    } catch (const std::bad_alloc&) {
      threw = true;  // before the run began or after it ended: nothing to keep
    }
    const bool fired = failnewfired();
    failnew(-1);
    if (!fired) {
      EXPECT_EQ(got.output, whole.output);
      break;
    }
    if (threw || got.report.find("written to a.out") == std::string::npos) continue;
    // (A run may also do without what it could not have.)
    if (got.status != 0) ++written;
    EXPECT_EQ(got.output, whole.output);
  }
  EXPECT_GT(written, 0) << "no run failed after its output was written";
}

TEST(NoMemory, RoomForALargeInputThatCannotBeHadIsNoFailure) {
  if (std::getenv("TRAKSORT_TEST_EXE") != nullptr || std::getenv("TRAKSORT_TEST_RUNNER") != nullptr) {
    GTEST_SKIP() << "the tool under test is another build; this test runs this build's failing twin";
  }
  if (undervalgrind()) GTEST_SKIP() << "under valgrind, whose operator new bypasses the failing malloc";
  // Large enough that the table is reserved from the input's size.
  std::string input = "pre\n";
  for (std::size_t i = 0; input.size() < (std::size_t{3} << 20); ++i) {
    input += "\t\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', " + std::to_string(1 + i / 977) + ", " +
             std::to_string(i % 977) + ", 0);\n";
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
