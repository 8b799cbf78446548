// End-to-end tests of whole scripts under a hostile hand: standard input
// among files, backups that would overwrite what they keep, files changed
// or signals sent while a run replaces them, extended attributes and odd
// files. The built tool on real files in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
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

// The sanitizer build replaces the allocation functions the tool does not:
// a buffer that one form gives and another frees is a failed run there.
TEST(Hostile, EveryAllocationFormMatchesItsRelease) {
  // Two lines kept as written and a comment never closed: the warnings are
  // ordered by std::stable_sort, whose buffer comes from the nothrow form.
  const std::string input =
      "\tSpawnWaypointNum('1 2', 1, 2, 0);\n"
      "\tSpawnWaypointNum('1 2', 1, 1, 0);\n"
      "/*\n";
  struct Row {
    std::vector<std::string> args;
    int status;
  };
  const Row rows[] = {
      {{"a.qc"}, 0},
      {{"--fix", "a.qc"}, 0},
      {{"-i", "a.qc"}, 0},
      {{"--diff", "a.qc"}, 0},
      {{"--check", "a.qc"}, 1},
      {{"--check", "--fix", "a.qc"}, 1},
      {{"--check", "-i", "a.qc"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0]);
    TempDir dir;
    writefile(dir / "a.qc", input);
    const Outcome o = runtool(dir.path, row.args);
    EXPECT_EQ(o.status, row.status);
    EXPECT_EQ(o.errors.find("Sanitizer"), std::string::npos) << o.errors;
  }
}

// --fix on its own output changes nothing, also where the input holds no
// statement: the trailer it wrote is not added again.
TEST(Hostile, FixAddsNoSecondTrailerToAScriptWithoutStatements) {
  const std::string trailer = "\r\n\t\treturn TRUE;\r\n\t}\r\n\r\n";
  struct Row {
    const char* name;
    std::string input;
    std::string output;
  };
  const Row rows[] = {
      {"text alone gets the trailer", "hello\n", "hello\r\n" + trailer},
      {"text and the trailer get none", "hello\n\n\t\treturn TRUE;\n\t}\n\n", "hello\r\n" + trailer},
      {"so does --fix's own output", "hello\r\n" + trailer, "hello\r\n" + trailer},
      {"the trailer alone gets none", "\n\t\treturn TRUE;\n\t}\n\n", trailer},
      {"closing lines otherwise written get it", "hello\n\treturn TRUE;\n}\n",
       "hello\r\n\treturn TRUE;\r\n}\r\n" + trailer},
      {"an empty input gets it", "", trailer},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writefile(dir / "a.qc", row.input);
    const Outcome o = runtool(dir.path, {"--fix", "a.qc"});
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(samebytes(row.output, readfile(dir / "a.out")));
    // And once more on that output: the same bytes.
    writefile(dir / "b.qc", readfile(dir / "a.out"));
    EXPECT_EQ(runtool(dir.path, {"--fix", "b.qc"}).status, 0);
    EXPECT_TRUE(samebytes(row.output, readfile(dir / "b.out")));
  }
}

// -i replaces a regular file whole: a FIFO or a device is refused before
// a byte is read from it, and a FIFO without a writer does not hold the run.
TEST(Hostile, InPlaceRefusesWhatIsNoRegularFileBeforeReadingIt) {
  if (windowsrun())
    GTEST_SKIP() << "a FIFO and /dev/null are the host's, which the Windows build under wine does not see";
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.qc").c_str(), 0644), 0);
  fs::create_symlink("pipe.qc", dir / "link.qc");
  const auto refused = [](const std::string& name) {
    return "Unable to open output file " + name + ".\n\ntraksort: " + name +
           ": not a regular file; -i rewrites only regular files\n";
  };
  // Nobody writes to it: the run must not wait for a writer.
  for (const char* name : {"pipe.qc", "link.qc", "/dev/null"}) {
    SCOPED_TRACE(name);
    const Outcome o = runtool(dir.path, {"-i", name});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, refused(name));
  }
  // A script waits in it: it is still there after the run.
  const int fd = open((dir / "pipe.qc").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, kScript.data(), kScript.size()), static_cast<ssize_t>(kScript.size()));
  const Outcome o = runtool(dir.path, {"-i", "pipe.qc", "a.qc"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors.substr(0, refused("pipe.qc").size()), refused("pipe.qc"));
  std::string left(kScript.size() + 1, '\0');
  const ssize_t n = read(fd, left.data(), left.size());
  close(fd);
  EXPECT_EQ(left.substr(0, n > 0 ? static_cast<std::size_t>(n) : 0), kScript);
  EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"link.qc", "pipe.qc"}));
}

// Runs a command in a folder through the shell; its status.
int shell(const fs::path& dir, const std::string& command) {
  return std::system(("cd '" + dir.string() + "' && " + command + " >/dev/null 2>&1").c_str());
}

// --diff with names that hold what a header line cannot: patch -p0 and git
// apply -p0 take it and give what -i gives, and a name written to inject a
// hunk for another file patches only itself.
TEST(Hostile, DiffHeadersCarryAnyName) {
  if (windowsrun()) GTEST_SKIP() << "Windows file names cannot hold control characters or double quotes";
  const std::vector<std::string> names = {"a\tb.qc",
                                          "nl\n.qc",
                                          "x.qc ",
                                          "q\"uote.qc",
                                          "\"q.qc",
                                          "back\\slash.qc",
                                          "caf\xc3\xa9.qc",
                                          "esc\x1b[31m.qc",
                                          "sp ace.qc",
                                          "cr\r.qc",
                                          "evil\n--- Makefile\n+++ Makefile\n@@ -1,1 +1,1 @@\n-all:\n+pwned:\n.qc"};
  TempDir dir;
  for (const char* d : {"diffed", "patched", "applied", "inplace"}) {
    fs::create_directories(dir / d / "sub");
    writefile(dir / d / "Makefile", "all:\n");
    for (const std::string& n : names) writefile(dir / d / n, kScript);
    writefile(dir / d / "sub" / "x.qc", kScript);
  }
  std::vector<std::string> args = {"--diff"};
  args.insert(args.end(), names.begin(), names.end());
  args.emplace_back("./sub/./x.qc");
  RunSetup setup;
  setup.outputonstdout = true;
  const Outcome o = runtool(dir / "diffed", args, setup);
  EXPECT_EQ(o.status, 1);
  // Every header is one line of its own, and no line of the diff but the
  // headers begins with "---" or "+++".
  std::size_t headers = 0;
  for (std::size_t at = 0; at < o.console.size();) {
    const std::size_t end = o.console.find('\n', at);
    const std::string line = o.console.substr(at, end - at);
    if (line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0) ++headers;
    at = end == std::string::npos ? o.console.size() : end + 1;
  }
  EXPECT_EQ(headers, 2 * (names.size() + 1));
  EXPECT_NE(o.console.find("--- sub/x.qc\n+++ sub/x.qc\n"), std::string::npos);
  writefile(dir / "a.diff", o.console);

  args[0] = "-i";
  args.back() = "sub/x.qc";
  ASSERT_EQ(runtool(dir / "inplace", args).status, 0);
  const auto same = [&](const char* d) {
    EXPECT_EQ(readfile(dir / d / "Makefile"), "all:\n");
    for (const std::string& n : names)
      EXPECT_TRUE(samebytes(readfile(dir / "inplace" / n), readfile(dir / d / n))) << n;
    EXPECT_TRUE(samebytes(readfile(dir / "inplace" / "sub" / "x.qc"), readfile(dir / d / "sub" / "x.qc")));
  };
  bool applied = false;
  if (shell(dir.path, "command -v patch") == 0) {
    EXPECT_EQ(shell(dir / "patched", "patch -p0 < ../a.diff"), 0);
    same("patched");
    applied = true;
  }
  if (shell(dir.path, "command -v git") == 0) {
    EXPECT_EQ(shell(dir / "applied", "git apply -p0 ../a.diff"), 0);
    same("applied");
    applied = true;
  }
  if (!applied) GTEST_SKIP() << "neither patch nor git is installed: the diff was not applied";
}

}  // namespace
