// End-to-end tests of every failure: the message, the exit status, the
// input left as it was and no incomplete output left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool.h"

namespace {

const std::string kSnippet = "pre\n\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";

TEST(Failure, InputCannotBeOpened) {
  TempDir dir;
  fs::create_directory(dir / "folder.d");
  fs::create_symlink("nowhere.txt", dir / "dangling.txt");
  for (const char* name : {"missing.txt", "folder.d", "dangling.txt"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> before = listing(dir.path);
    Outcome o = runtool(dir.path, {name});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, head({name}) + "Unable to open input file " + name + ".\n\n");
    EXPECT_EQ(listing(dir.path), before);  // no output created
  }
}

TEST(Failure, OutputWouldBeTheInput) {
  struct Case {
    const char* name;
    const char* arg;
    void (*make)(const TempDir&);
  };
  const Case cases[] = {
      {"the same name", "WAYS.out", [](const TempDir& d) { writefile(d / "WAYS.out", kSnippet); }},
      {"a hard link", "ways.txt",
       [](const TempDir& d) {
         writefile(d / "ways.txt", kSnippet);
         fs::create_hard_link(d / "ways.txt", d / "ways.out");
       }},
      {"a symbolic link", "ways.txt",
       [](const TempDir& d) {
         writefile(d / "ways.txt", kSnippet);
         fs::create_symlink("ways.txt", d / "ways.out");
       }},
      {"the input is a link to the output", "ways.txt",
       [](const TempDir& d) {
         writefile(d / "ways.out", kSnippet);
         fs::create_symlink("ways.out", d / "ways.txt");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir);
    std::string outname = std::string(c.arg) == "WAYS.out" ? "WAYS.out" : "ways.out";
    std::vector<std::string> before = listing(dir.path);
    Outcome o = runtool(dir.path, {c.arg});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, head({c.arg}) + "Unable to open output file " + outname + ": it is the input file.\n\n");
    EXPECT_EQ(readfile(dir / c.arg), kSnippet);
    EXPECT_EQ(readfile(dir / outname), kSnippet);
    EXPECT_EQ(listing(dir.path), before);
  }
}

TEST(Failure, OutputCannotBeOpened) {
  TempDir dir;
  writefile(dir / "ways.txt", kSnippet);
  fs::create_directory(dir / "ways.out");
  writefile(dir / "w.txt", kSnippet);
  fs::create_symlink("no/such/folder/w.out", dir / "w.out");
  for (auto [in, out] : {std::pair{"ways.txt", "ways.out"}, std::pair{"w.txt", "w.out"}}) {
    SCOPED_TRACE(in);
    Outcome o = runtool(dir.path, {in});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, head({in}) + "Unable to open output file " + out + ".\n\n");
    EXPECT_EQ(readfile(dir / in), kSnippet);
  }
  EXPECT_TRUE(fs::is_directory(dir / "ways.out"));
  EXPECT_TRUE(fs::is_empty(dir / "ways.out"));
}

TEST(Failure, OutputFolderMissing) {
  // The input is reached through a link whose folder has no room for the
  // output: the output's own folder does not exist.
  TempDir dir;
  writefile(dir / "ways.txt", kSnippet);
  fs::create_directory(dir / "links");
  fs::create_symlink("../ways.txt", dir / "links" / "ways.txt");
  fs::create_symlink("gone/ways.out", dir / "links" / "ways.out");
  Outcome o = runtool(dir.path, {"links/ways.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, head({"links/ways.txt"}) + "Unable to open output file links/ways.out.\n\n");
  EXPECT_FALSE(fs::exists(dir / "links" / "gone"));
  EXPECT_EQ(readfile(dir / "ways.txt"), kSnippet);
}

TEST(Failure, AFullDiskFailsTheRun) {
  TempDir dir;
  std::string big = kSnippet;
  for (int i = 0; i < 5000; ++i) big += "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
  for (const std::string& input : {kSnippet, big}) {
    writefile(dir / "ways.txt", input);
    fs::create_symlink("/dev/full", dir / "ways.out");
    Outcome o = runtool(dir.path, {"ways.txt"});
    EXPECT_EQ(o.status, 1);
    std::string n = input == kSnippet ? "1" : "5001";
    EXPECT_EQ(o.console, head({"ways.txt"}) + "\n" + n + " waypoints read.  Sorting...\n" +
                             "Unable to write output file ways.out.\n\n");
    EXPECT_EQ(readfile(dir / "ways.txt"), input);
    // A device is written in place, and the link to it stays.
    EXPECT_TRUE(fs::is_symlink(dir / "ways.out"));
    fs::remove(dir / "ways.out");
  }
}

TEST(Failure, AReadErrorFailsTheRun) {
  // Reading a process's own memory at offset 0 fails with an I/O error.
  TempDir dir;
  fs::create_symlink("/proc/self/mem", dir / "mem.txt");
  Outcome o = runtool(dir.path, {"mem.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, head({"mem.txt"}) + "Unable to read input file mem.txt.\n\n");
  EXPECT_FALSE(fs::exists(dir / "mem.out"));
}

}  // namespace
