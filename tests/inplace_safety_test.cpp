// End-to-end tests of whole scripts under a hostile hand: standard input
// among files, backups that would overwrite what they keep, files changed
// or signals sent while a run replaces them, extended attributes and odd
// files. The built tool on real files in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tool.h"

namespace {

const std::string kUsage = "Usage: TRAKSORT <infile.ext> [<increment>]\n\n";

// A script whose block -i orders: it changes under every run.
const std::string kScript =
    "void() a =\n{\n"
    "\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n"
    "\tSpawnWaypointNum('4 5 6', 1, 1, 0);\n"
    "};\n";
const std::string kTidied =
    "void() a =\n{\n"
    "\tSpawnWaypointNum('4 5 6', 1, 1, 0);\n"
    "\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n"
    "};\n";

TEST(Hostile, StandardInputGoesAloneAmongTheInputs) {
  const std::string error = "traksort: input '-' (standard input) goes alone, not with other inputs\n" + kUsage;
  struct Row {
    std::vector<std::string> args;
    int status;
  };
  const Row rows[] = {
      {{"-i", "-", "b.qc", "c.qc"}, 1},    {{"-i", "b.qc", "-"}, 1},
      {{"-i.bak", "b.qc", "-", "2"}, 1},   {{"--diff", "-", "b.qc"}, 2},
      {{"--check", "-i", "b.qc", "-"}, 2}, {{"--check", "-", "b.qc"}, 2},
  };
  for (const Row& row : rows) {
    std::string line;
    for (const std::string& w : row.args) line += w + " ";
    SCOPED_TRACE(line);
    TempDir dir;
    writefile(dir / "a.qc", kScript);
    writefile(dir / "b.qc", kScript);
    writefile(dir / "c.qc", kScript);
    RunSetup setup;
    setup.stdinfile = "a.qc";
    const Outcome o = runtool(dir.path, row.args, setup);
    EXPECT_EQ(o.status, row.status);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors, error);
    // Nothing read, nothing written, nothing left beside the files.
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"a.qc", "b.qc", "c.qc"}));
    for (const char* name : {"a.qc", "b.qc", "c.qc"}) EXPECT_EQ(readfile(dir / name), kScript) << name;
  }
}

}  // namespace
