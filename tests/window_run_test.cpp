// End-to-end test of the end of a run: a run started by another program
// (here a test, its standard streams pipes) never waits for Enter, even
// when standard input stays open and never ends. On Windows, a run in a
// window of its own does (see console.h); the Windows build runs this test
// under wine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tool.h"

namespace {

TEST(Window, ARunFromAnotherProgramDoesNotWaitForEnter) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"no argument: the usage", {}, 1},
      {"a snippet", {"in.qc"}, 0},
      {"the difference a script would take", {"--diff", "in.qc"}, 1},
      {"a file that does not exist", {"--check", "missing.qc"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "in.qc", "pre\n\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n");
    RunSetup setup;
    // Standard input a pipe whose writing end the run itself holds: it
    // never ends, so a run that waited for Enter would hang.
    setup.inchild = [] {
      int held[2];
      if (pipe(held) != 0 || dup2(held[0], STDIN_FILENO) < 0) _exit(127);
      close(held[0]);
    };
    const Outcome o = runtool(dir.path, c.args, setup);
    EXPECT_FALSE(o.hung);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.errors.find("Press Enter"), std::string::npos) << o.errors;
    EXPECT_EQ(o.console.find("Press Enter"), std::string::npos) << o.console;
  }
}

}  // namespace
