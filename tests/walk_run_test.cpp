// End-to-end tests of folders given to -i, --diff and --check: the scripts
// below them found, in byte order of their paths, and nothing else taken.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tool.h"

namespace {

// A script with one block out of order, and the same script tidy.
const std::string kDirty =
    "void() a =\n{\n\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n\tSpawnWaypointNum('4 5 6', 1, 1, 0);\n};\n";
const std::string kTidy =
    "void() a =\n{\n\tSpawnWaypointNum('4.0 5.0 6.0', 1, 1, 0);\n\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n};\n";

// The names in the "--- NAME" headers of a diff, in order.
std::vector<std::string> diffednames(const std::string& diff) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < diff.size();) {
    std::size_t end = diff.find('\n', at);
    end = end == std::string::npos ? diff.size() : end;
    if (diff.compare(at, 4, "--- ") == 0) names.push_back(diff.substr(at + 4, end - at - 4));
    at = end + 1;
  }
  return names;
}

TEST(Folder, EveryScriptBelowItInByteOrderOfThePaths) {
  TempDir dir;
  const fs::path d = dir / "maps";
  // Scripts at three depths, one named in capitals; in byte order "B.QC"
  // comes first, and "a.qc" before the folder "a".
  const std::vector<std::string> scripts = {"maps/B.QC", "maps/a.qc", "maps/a/deeper/y.qc", "maps/a/x.Qc"};
  for (const std::string& name : scripts) {
    fs::create_directories((dir / name).parent_path());
    writefile(dir / name, kDirty);
  }
  // Not taken: another extension, a name that only ends in "qc", a hidden
  // folder, a link to a folder, a link to a script.
  const std::vector<std::string> others = {"maps/notes.txt", "maps/a/lqc", "maps/.git/h.qc", "elsewhere/e.qc"};
  for (const std::string& name : others) {
    fs::create_directories((dir / name).parent_path());
    writefile(dir / name, kDirty);
  }
  // The Windows build sees a link of the host as what it leads to: there,
  // the walk goes without links.
  const bool links = !windowsrun();
  if (links) {
    fs::create_directory_symlink("../elsewhere", d / "linked");
    fs::create_symlink("../elsewhere/e.qc", d / "link.qc");
  }

  RunSetup setup;
  setup.outputonstdout = true;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> diffed;
  };
  const Case cases[] = {
      {"the folder", {"--diff", "maps"}, scripts},
      {"with a slash after it", {"--diff", "maps/"}, scripts},
      {"a folder below, then a file, then the whole again",
       {"--diff", "maps/a", "maps/B.QC", "maps"},
       {"maps/a/deeper/y.qc", "maps/a/x.Qc", "maps/B.QC", "maps/B.QC", "maps/a.qc", "maps/a/deeper/y.qc",
        "maps/a/x.Qc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = runtool(dir.path, c.args, setup);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(diffednames(o.console), c.diffed);
  }

  // --check names each script in its warnings; then -i tidies each, and
  // nothing else; a second -i finds nothing to do.
  writefile(d / "a.qc", "{\n\tSpawnWaypointNum('1 2 3', 1, 1, 0);\n\tSpawnWaypointNum('4 5 6', 1, 1, 0);\n}\n");
  Outcome o = runtool(dir.path, {"--check", "-i", "maps"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "maps/a.qc:3: warning: team 1 number 1 also at line 2\n");
  writefile(d / "a.qc", kDirty);
  o = runtool(dir.path, {"-i", "maps"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, "");
  for (const std::string& name : scripts) EXPECT_TRUE(samebytes(kTidy, readfile(dir / name))) << name;
  for (const std::string& name : others) EXPECT_TRUE(samebytes(kDirty, readfile(dir / name))) << name;
  if (links) {
    EXPECT_TRUE(fs::is_symlink(d / "link.qc"));
  }
  o = runtool(dir.path, {"--diff", "maps"}, setup);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, "");

  // A name beyond ASCII, found and opened (by the Windows build in its code
  // page).
  writefile(d / "\xc3\xa9t\xc3\xa9.qc", kDirty);
  o = runtool(dir.path, {"--diff", "maps"}, setup);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "");
  EXPECT_EQ(diffednames(o.console).size(), 1u) << o.console;
  fs::remove(d / "\xc3\xa9t\xc3\xa9.qc");

  // A folder without scripts: nothing to do.
  o = runtool(dir.path, {"--diff", "maps/.git/..", "maps/a/deeper/.."}, setup);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, "");
}

TEST(Folder, OneThatCannotBeReadIsToldAsAnInputThatCannotBeOpened) {
  if (windowsrun()) GTEST_SKIP() << "a folder that may not be read needs the host's permission bits";
  TempDir dir;
  fs::permissions(dir.path, fs::perms(0777));
  for (const char* name : {"maps/a.qc", "maps/locked/b.qc", "maps/z/c.qc"}) {
    fs::create_directories((dir / name).parent_path());
    writefile(dir / name, kDirty);
    fs::permissions(dir / name, fs::perms(0666));
  }
  for (const char* folder : {"maps", "maps/locked", "maps/z"}) fs::permissions(dir / folder, fs::perms(0777));
  // Root reads any folder: the runs are made as another user.
  RunSetup setup;
  if (geteuid() == 0) {
    if (!nobodycanrun()) GTEST_SKIP() << kNobodyCannotRun;
    runasnobody(setup);
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* locked;  // the folder made unreadable
    int status;
    std::string errors;
  };
  const std::string below = "Unable to open input file maps/locked.\n\ntraksort: maps/locked: Permission denied\n";
  const std::string top = "Unable to open input file maps.\n\ntraksort: maps: Permission denied\n";
  const Case cases[] = {
      {"-i, a folder below", {"-i", "maps"}, "maps/locked", 1, below},
      {"--diff, a folder below", {"--diff", "maps"}, "maps/locked", 2, below},
      {"--check, a folder below", {"--check", "maps"}, "maps/locked", 2, below},
      {"--check -i, the folder given", {"--check", "-i", "maps"}, "maps", 2, top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"maps/a.qc", "maps/locked/b.qc", "maps/z/c.qc"}) writefile(dir / name, kDirty);
    fs::permissions(dir / c.locked, fs::perms(0));
    RunSetup run = setup;
    run.outputonstdout = c.args[0] == "--diff";
    const Outcome o = runtool(dir.path, c.args, run);
    fs::permissions(dir / c.locked, fs::perms(0777));
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.errors, anyreason(c.errors));
    // The others are handled, in order, around it.
    if (c.args[0] == "-i") {
      EXPECT_TRUE(samebytes(kTidy, readfile(dir / "maps/a.qc")));
      EXPECT_TRUE(samebytes(kTidy, readfile(dir / "maps/z/c.qc")));
      EXPECT_TRUE(samebytes(kDirty, readfile(dir / "maps/locked/b.qc")));
    } else if (c.args[0] == "--diff") {
      EXPECT_EQ(diffednames(o.console), (std::vector<std::string>{"maps/a.qc", "maps/z/c.qc"}));
    }
  }
}

}  // namespace
