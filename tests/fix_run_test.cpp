// End-to-end tests of --fix: the built tool with the other options, its
// notes and warnings on standard error, the console and the output bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tool.h"

namespace {

// A snippet whose every line --fix reads whole: a comment after a
// statement, a comment line that travels with the statement after it, and
// a vector with tabs.
const std::string kFixable =
    "void() w =\n"
    "{\n"
    "\t\tSpawnWaypointNum('1 2 3', 2, 1, 0); // two\n"
    "// one\n"
    "\t\tSpawnWaypointNum('4\t5\t6', 1, 4, 0)\n";

std::string fixableout(int numinc) {
  const std::string one = numinc == 0 ? "4" : "0";
  return crlf("void() w =\n{\n" + std::string(numinc == 0 ? "" : "\n") + "// one\n" +
              "\t\tSpawnWaypointNum('4.0 5.0 6.0', 1, " + one + ", 0);\n" + (numinc == 0 ? "" : "\n") +
              "\t\tSpawnWaypointNum('1.0 2.0 3.0', 2, " + (numinc == 0 ? "1" : "0") + ", 0); // two\n" + kTrailer);
}

// The notes show each statement as it is written, renumbered or not.
std::string notes(const std::string& name, bool renumbered = false) {
  return name + ":3: note: fixed: comment after the statement kept; written as SpawnWaypointNum('1.0 2.0 3.0', 2, " +
         (renumbered ? "0" : "1") + ", 0); // two\n" + name + ":4: note: fixed: comment line kept\n" + name +
         ":5: note: fixed: the vector read across its tabs (its fields shifted without --fix); written as "
         "SpawnWaypointNum('4.0 5.0 6.0', 1, " +
         (renumbered ? "0" : "4") + ", 0);\n";
}

// A line --fix cannot read whole: kept as written, with its warning.
const std::string kKept = "{\n\t\tSpawnWaypointNum('1 2', 1, 4, 0);\n\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
const std::string kKeptOut =
    crlf("{\n\t\tSpawnWaypointNum('1 2', 1, 4, 0);\n\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n" + kTrailer);
const std::string kKeptWarning = "kept.qc:2: warning: vector of 2 numbers, not 3; kept as written\n";

TEST(FixRun, TakesTheOtherOptionsAsTheRunWithoutIt) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* stdinfile;  // a file of the folder on standard input
    std::string console;    // standard output: the report, or the output itself
    std::string errors;     // standard error
    int status;
    std::vector<std::pair<std::string, std::string>> files;  // besides the inputs
  };
  const Case cases[] = {
      {"an increment",
       {"--fix", "w.qc", "1"},
       nullptr,
       head({"--fix", "w.qc", "1"}) + "\nWaypoints will be renumbered in increments of 1.\n" + counts(2, "w.out"),
       notes("w.qc", true),
       0,
       {{"w.out", fixableout(1)}}},
      {"-q and -o", {"-q", "--fix", "-o", "t.qc", "w.qc"}, nullptr, "", notes("w.qc"), 0, {{"t.qc", fixableout(0)}}},
      {"standard input to standard output", {"--fix", "-"}, "w.qc", fixableout(0), notes("-"), 0, {}},
      {"after --",
       {"--fix", "--", "w.qc"},
       nullptr,
       head({"--fix", "--", "w.qc"}) + counts(2, "w.out"),
       notes("w.qc"),
       0,
       {{"w.out", fixableout(0)}}},
      {"a line kept as written", {"-q", "--fix", "kept.qc"}, nullptr, "", kKeptWarning, 0, {{"kept.out", kKeptOut}}},
      // --check with --fix warns only of what --fix would not keep.
      {"--check: nothing that --fix would not keep", {"--check", "--fix", "w.qc"}, nullptr, "", "", 0, {}},
      {"--check: a line kept as written", {"--check", "--fix", "kept.qc"}, nullptr, "", kKeptWarning, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "w.qc", kFixable);
    writefile(dir / "kept.qc", kKept);
    RunSetup setup;
    setup.stdinfile = c.stdinfile;
    setup.outputonstdout = c.stdinfile != nullptr;
    const Outcome o = runtool(dir.path, c.args, setup);
    EXPECT_TRUE(samebytes(c.console, o.console)) << "standard error: " << o.errors;
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(o.status, c.status);
    std::vector<std::string> names = {"kept.qc", "w.qc"};
    for (const auto& [name, bytes] : c.files) {
      names.push_back(name);
      EXPECT_TRUE(samebytes(bytes, readfile(dir / name))) << name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listing(dir.path), names);
  }
}

}  // namespace
