// End-to-end tests of whole scripts (-i, --diff, the filter), of several
// inputs and of the options that go with them: the built tool on real files
// in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tool.h"

namespace {

const std::string kRefused = "Renumbering increment must be 1 to 9.  Not renumbering.\n";

// Standard error without the notes, which tell of comment lines kept and
// the like: what is left are the warnings and errors.
std::string nonotes(const std::string& errors) {
  std::string kept;
  for (std::size_t at = 0; at < errors.size();) {
    std::size_t end = errors.find('\n', at);
    end = end == std::string::npos ? errors.size() : end + 1;
    const std::string line = errors.substr(at, end - at);
    if (line.find(": note: ") == std::string::npos) kept += line;
    at = end;
  }
  return kept;
}

// The messages for an input that does not exist, with the reason line.
std::string missing(const std::string& name) {
  return anyreason("Unable to open input file " + name + ".\n\ntraksort: " + name + ": No such file or directory\n");
}

fs::path data(const std::string& name) { return fs::path(TESTS_DATA_DIR) / name; }

// The tool runs on Windows under wine: no host permission bits or signals.
bool windowsrun() { return std::getenv("TRAKSORT_TEST_CONSOLE_CRLF") != nullptr; }
bool nativerun() {
  return std::getenv("TRAKSORT_TEST_RUNNER") == nullptr && std::getenv("TRAKSORT_TEST_NOLIMITS") == nullptr;
}

// A file's identity and time stamp, to tell that it was not written.
struct Stamp {
  ino_t inode = 0;
  long long seconds = 0, nanoseconds = 0;
  bool operator==(const Stamp& o) const {
    return inode == o.inode && seconds == o.seconds && nanoseconds == o.nanoseconds;
  }
};
Stamp stamp(const fs::path& p) {
  struct stat st {};
  if (stat(p.c_str(), &st) != 0) return {};
  return {st.st_ino, static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)};
}

// The fixture script and its tidy forms, with LF or with CR LF line ends.
struct Variant {
  const char* name;
  std::string (*ends)(const std::string&);
};
std::string asis(const std::string& s) { return s; }
const Variant kVariants[] = {{"LF", asis}, {"CR LF", crlf}};

TEST(Script, InPlaceGivesTheTidyScript) {
  struct Row {
    const char* name;
    std::vector<std::string> extra;  // after the input name
    const char* expected;
    std::string warnings;
  };
  // With an increment, the braced if inside e1m2's map is a map renumbered
  // on its own: said on the first statement of each, as written.
  const std::string apart =
      "maps.qc:32: warning: renumbered as a map of its own, apart from the enclosing map at line 27\n";
  const Row rows[] = {
      {"no increment", {}, "maps.expected", ""},
      {"increment 2", {"2"}, "maps-2.expected", apart},
  };
  for (const Variant& v : kVariants) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(v.name) + ", " + row.name);
      TempDir dir;
      writefile(dir / "maps.qc", v.ends(readfile(data("maps.qc"))));
      if (!windowsrun()) fs::permissions(dir / "maps.qc", fs::perms(0640));
      std::vector<std::string> args = {"-i", "maps.qc"};
      args.insert(args.end(), row.extra.begin(), row.extra.end());
      Outcome o = runtool(dir.path, args);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.console, "");
      EXPECT_EQ(nonotes(o.errors), row.warnings);
      const std::string want = v.ends(readfile(data(row.expected)));
      EXPECT_TRUE(samebytes(want, readfile(dir / "maps.qc")));
      EXPECT_EQ(listing(dir.path), std::vector<std::string>{"maps.qc"});
      if (!windowsrun()) {
        EXPECT_EQ(fs::status(dir / "maps.qc").permissions(), fs::perms(0640));
      }

      // Tidy already: not written at all.
      const Stamp before = stamp(dir / "maps.qc");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      o = runtool(dir.path, args);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.errors, row.warnings);
      EXPECT_TRUE(stamp(dir / "maps.qc") == before);
      EXPECT_TRUE(samebytes(want, readfile(dir / "maps.qc")));
    }
  }
}

TEST(Script, InPlaceWithASuffixKeepsTheEarlierFile) {
  for (const char* option : {"-i.bak", "--in-place=.bak"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    const std::string script = readfile(data("maps.qc"));
    writefile(dir / "maps.qc", script);
    writefile(dir / "maps.qc.bak", "an older copy\n");
    Outcome o = runtool(dir.path, {option, "maps.qc"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(nonotes(o.errors), "");
    EXPECT_TRUE(samebytes(readfile(data("maps.expected")), readfile(dir / "maps.qc")));
    EXPECT_TRUE(samebytes(script, readfile(dir / "maps.qc.bak")));
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"maps.qc", "maps.qc.bak"}));
  }
  // Where the copy cannot be kept, the file stays as it was: NAME a link to
  // NAME+SUFFIX (the copy would be the file itself), or a folder of the
  // copy's name.
  {
    TempDir dir;
    const std::string script = readfile(data("maps.qc"));
    writefile(dir / "maps.qc", script);
    fs::create_directory(dir / "maps.qc.bak");
    Outcome o = runtool(dir.path, {"-i.bak", "maps.qc"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(nonotes(o.errors),
              anyreason("Unable to write output file maps.qc.bak.\n\ntraksort: maps.qc.bak: Is a directory\n"));
    EXPECT_TRUE(samebytes(script, readfile(dir / "maps.qc")));
    EXPECT_TRUE(fs::is_empty(dir / "maps.qc.bak"));
    if (!windowsrun()) {
      fs::create_symlink("maps.qc", dir / "maps");
      o = runtool(dir.path, {"-i.qc", "maps"});
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(nonotes(o.errors), "Unable to open output file maps.qc: it is the input file.\n\n");
      EXPECT_TRUE(samebytes(script, readfile(dir / "maps.qc")));
      EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"maps", "maps.qc", "maps.qc.bak"}));
    }
  }
  // NAME+SUFFIX a link to NAME: the link is a name, not the file; the
  // earlier file takes its place, and the backup is no longer NAME.
  if (!windowsrun()) {
    TempDir dir;
    const std::string script = readfile(data("maps.qc"));
    writefile(dir / "maps.qc", script);
    fs::create_symlink("maps.qc", dir / "maps.qc.orig");
    Outcome o = runtool(dir.path, {"-i.orig", "maps.qc"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(nonotes(o.errors), "");
    EXPECT_TRUE(samebytes(readfile(data("maps.expected")), readfile(dir / "maps.qc")));
    EXPECT_FALSE(fs::is_symlink(dir / "maps.qc.orig"));
    EXPECT_TRUE(samebytes(script, readfile(dir / "maps.qc.orig")));
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"maps.qc", "maps.qc.orig"}));
  }
  // A word after -i is an input, not a suffix.
  TempDir dir;
  writefile(dir / "maps.qc", readfile(data("maps.qc")));
  Outcome o = runtool(dir.path, {"-i", ".bak", "maps.qc"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(nonotes(o.errors), missing(".bak"));
  EXPECT_TRUE(samebytes(readfile(data("maps.expected")), readfile(dir / "maps.qc")));
  EXPECT_EQ(listing(dir.path), std::vector<std::string>{"maps.qc"});
}

// A script whose first block is already tidy and much longer than a write
// buffer, then a block that is not: the two lines that differ come last.
std::string latechange(const std::string& first) {
  return "void() a =\n{\n" + first + "\tif (b)\n\t\tSpawnWaypointNum( '1 2 3', 9, 0, 0 );\n};\n";
}

TEST(Script, AChangeLateInALongScript) {
  // The first block made tidy by a first run.
  TempDir dir;
  std::string block;
  for (int i = 0; i < 4000; ++i) {
    block += "\t\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', 1, " + std::to_string(i) + ", 0);\n";
  }
  writefile(dir / "a.qc", "x\n" + block);
  ASSERT_EQ(runtool(dir.path, {"-i", "a.qc"}).status, 0);
  const std::string tidy = readfile(dir / "a.qc").substr(2);
  ASSERT_GT(tidy.size(), std::size_t{150000});

  // All of it written, the part that agreed as it was.
  writefile(dir / "a.qc", latechange(tidy));
  Outcome o = runtool(dir.path, {"-i", "a.qc"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(nonotes(o.errors), "");
  const std::string want = "void() a =\n{\n" + tidy + "\tif (b)\n\t\tSpawnWaypointNum('1.0 2.0 3.0', 9, 0, 0);\n};\n";
  EXPECT_TRUE(samebytes(want, readfile(dir / "a.qc")));

  // A write that fails part-way, here past a limit on the size of a file,
  // leaves the file as it was and nothing beside it.
  if (!nativerun()) GTEST_SKIP() << "a limit on the size of a file needs a native run";
  writefile(dir / "a.qc", latechange(tidy));
  RunSetup setup;
  setup.inchild = [] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1 << 16, 1 << 16};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  o = runtool(dir.path, {"-i", "a.qc"}, setup);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(nonotes(o.errors), anyreason("Unable to write output file a.qc.\n\ntraksort: a.qc: File too large\n"));
  EXPECT_TRUE(samebytes(latechange(tidy), readfile(dir / "a.qc")));
  EXPECT_EQ(listing(dir.path), std::vector<std::string>{"a.qc"});
}

TEST(Script, TheFilterFromStandardInput) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    TempDir dir;
    writefile(dir / "maps.qc", v.ends(readfile(data("maps.qc"))));
    RunSetup setup;
    setup.stdinfile = "maps.qc";
    setup.outputonstdout = true;
    Outcome o = runtool(dir.path, {"-i", "-", "2"}, setup);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(nonotes(o.errors),
              "-:32: warning: renumbered as a map of its own, apart from the enclosing map at line 27\n");
    EXPECT_TRUE(samebytes(v.ends(readfile(data("maps-2.expected"))), o.console));
    EXPECT_EQ(listing(dir.path), std::vector<std::string>{"maps.qc"});
    // A script with nothing to tidy comes back as it was.
    writefile(dir / "plain.qc", v.ends("void() a =\n{\n};"));
    setup.stdinfile = "plain.qc";
    o = runtool(dir.path, {"--in-place", "-"}, setup);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, v.ends("void() a =\n{\n};"));
  }
}

TEST(Script, ALongScriptThroughAPipe) {
  // Standard input that says nothing of its size, as from another program,
  // many times longer than one read: the script as from the file itself.
  if (windowsrun()) GTEST_SKIP() << "the pipe is made by the host";
  TempDir dir;
  std::string script = readfile(data("maps.qc"));
  while (script.size() < 300000) script += readfile(data("maps.qc"));
  writefile(dir / "maps.qc", script);
  RunSetup setup;
  setup.outputonstdout = true;
  const std::string from = (dir / "maps.qc").string();
  setup.inchild = [from] {
    int p[2];
    if (pipe(p) != 0) _exit(126);
    if (fork() == 0) {
      close(p[0]);
      const std::string bytes = readfile(from);
      _exit(write(p[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
    }
    close(p[1]);
    dup2(p[0], STDIN_FILENO);
    close(p[0]);
  };
  const Outcome piped = runtool(dir.path, {"-i", "-"}, setup);
  EXPECT_EQ(piped.status, 0);
  ASSERT_EQ(runtool(dir.path, {"-i", "maps.qc"}).status, 0);
  EXPECT_TRUE(samebytes(readfile(dir / "maps.qc"), piped.console));
  EXPECT_GT(piped.console.size(), std::size_t{250000});
}

// Runs a command in a folder through the shell; its status.
int shell(const fs::path& dir, const std::string& command) {
  return std::system(("cd '" + dir.string() + "' && " + command + " >/dev/null 2>&1").c_str());
}

TEST(Script, DiffIsWhatInPlaceWouldDo) {
  bool notapplied = false;
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    TempDir dir;
    // A folder whose name holds a blank, in one of the two.
    const std::string maps = std::string(v.name) == "LF" ? "maps" : "my maps";
    const std::string eol = maps == "maps" ? "\n" : "\t\n";
    fs::create_directory(dir / maps);
    writefile(dir / maps / "a.qc", v.ends(readfile(data("maps.qc"))));
    writefile(dir / maps / "b.qc", v.ends(readfile(data("maps.expected"))));
    RunSetup setup;
    setup.outputonstdout = true;
    Outcome o = runtool(dir.path, {"--diff", maps + "/a.qc", maps + "/b.qc"}, setup);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(nonotes(o.errors), "");
    const std::string header = "--- " + maps + "/a.qc" + eol + "+++ " + maps + "/a.qc" + eol + "@@";
    EXPECT_EQ(o.console.compare(0, header.size(), header), 0) << o.console.substr(0, 40);
    EXPECT_EQ(o.console.find("b.qc"), std::string::npos);
    writefile(dir / "a.diff", o.console);
    // Nothing was written.
    EXPECT_TRUE(samebytes(v.ends(readfile(data("maps.qc"))), readfile(dir / maps / "a.qc")));
    EXPECT_EQ(listing(dir / maps), (std::vector<std::string>{"a.qc", "b.qc"}));

    // patch and git apply take it, and give what -i gives.
    const std::string want = v.ends(readfile(data("maps.expected")));
    bool applied = false;
    if (shell(dir.path, "command -v patch") == 0) {
      EXPECT_EQ(shell(dir.path, "patch -p0 < a.diff"), 0);
      EXPECT_TRUE(samebytes(want, readfile(dir / maps / "a.qc")));
      writefile(dir / maps / "a.qc", v.ends(readfile(data("maps.qc"))));
      applied = true;
    }
    if (shell(dir.path, "command -v git") == 0) {
      EXPECT_EQ(shell(dir.path, "git apply -p0 a.diff"), 0);
      EXPECT_TRUE(samebytes(want, readfile(dir / maps / "a.qc")));
      applied = true;
    }
    if (!applied) notapplied = true;

    // Nothing left to change: no diff, status 0; trouble: 2.
    o = runtool(dir.path, {"--diff", maps + "/b.qc"}, setup);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, "");
    o = runtool(dir.path, {"--diff", maps + "/b.qc", "missing.qc"}, setup);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(nonotes(o.errors), missing("missing.qc"));
  }
  if (notapplied) GTEST_SKIP() << "neither patch nor git is installed: the diff was not applied";
}

TEST(Script, SeveralInputsAreEachHandled) {
  if (windowsrun()) GTEST_SKIP() << "a folder that may not be written needs the host's permission bits";
  TempDir dir;
  const std::string script = readfile(data("maps.qc"));
  const std::string tidy = readfile(data("maps.expected"));
  writefile(dir / "a.qc", script);
  writefile(dir / "c.qc", tidy);
  fs::create_directory(dir / "ro");
  writefile(dir / "ro/b.qc", script);
  fs::permissions(dir.path, fs::perms(0777));
  RunSetup setup;
  if (geteuid() == 0) {
    // As root every folder may be written: the run drops to nobody.
    if (!nobodycanrun()) GTEST_SKIP() << kNobodyCannotRun;
    runasnobody(setup);
  }
  // Every file may be written: only the folder of ro/b.qc may not. That file
  // is still never written in place, where a failure would lose it.
  for (const char* name : {"a.qc", "c.qc", "ro/b.qc"}) fs::permissions(dir / name, fs::perms(0666));
  fs::permissions(dir / "ro", fs::perms(0555));
  const Stamp c = stamp(dir / "c.qc");
  Outcome o = runtool(dir.path, {"-i", "a.qc", "missing.qc", "ro/b.qc", "c.qc"}, setup);
  fs::permissions(dir / "ro", fs::perms(0755));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, "");
  EXPECT_EQ(nonotes(o.errors), missing("missing.qc") + "Unable to open output file ro/b.qc.\n\n" +
                                   anyreason("traksort: ro/b.qc: Permission denied\n"));
  EXPECT_TRUE(samebytes(tidy, readfile(dir / "a.qc")));
  EXPECT_TRUE(samebytes(script, readfile(dir / "ro/b.qc")));
  EXPECT_TRUE(stamp(dir / "c.qc") == c);
  EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"a.qc", "c.qc", "ro"}));
  EXPECT_EQ(listing(dir / "ro"), std::vector<std::string>{"b.qc"});

  // --diff over them: the differences of those it could read, status 2.
  setup.outputonstdout = true;
  writefile(dir / "a.qc", script);
  o = runtool(dir.path, {"--diff", "a.qc", "missing.qc", "c.qc"}, setup);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.console.compare(0, 22, "--- a.qc\n+++ a.qc\n@@ -"), 0) << o.console.substr(0, 30);
  EXPECT_EQ(nonotes(o.errors), missing("missing.qc"));
}

TEST(Script, CheckAndDiffTellCleanFromDirtyFromTrouble) {
  const std::string clean = "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n";
  const std::string dirty = clean + "junk\n";
  const std::string warning = "dirty.qc:2: warning: line dropped: junk\n";
  const std::string notread = "\t\tSpawnWaypointNum('1 2', 1, 3, 0);\n";
  const std::string keptwarning = ": warning: vector of 2 numbers, not 3; kept as written\n";
  const std::string kept = "kept.qc:2" + keptwarning;
  const std::string kepttwice = "kepttwice.qc:1" + keptwarning +
                                "kepttwice.qc:2: warning: team 1 number 3 also at line 1\n" + "kepttwice.qc:2" +
                                keptwarning;
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string errors;
    int status;
  };
  const Row rows[] = {
      {"clean ones", {"--check", "clean.qc", "clean.qc"}, "", 0},
      {"one with a warning", {"--check", "clean.qc", "dirty.qc"}, warning, 1},
      {"a missing one: trouble", {"--check", "dirty.qc", "missing.qc", "clean.qc"}, warning + missing("missing.qc"), 2},
      {"a last number is the increment", {"--check", "clean.qc", "3"}, "", 0},
      {"a refused increment counts as a warning", {"--check", "clean.qc", "12"}, kRefused, 1},
      {"a word like 3x is an input", {"--check", "clean.qc", "3x"}, missing("3x"), 2},
      {"a number alone is an input", {"--check", "3"}, missing("3"), 2},
      {"no input: the usage of the whole-script forms", {"--check"}, kScriptUsage, 2},
      {"-i without a file", {"-i"}, kScriptUsage, 1},
      {"-i.orig and a name for standard input, but no file", {"-i.orig", "--stdin-filename", "a.qc"}, kScriptUsage, 1},
      {"--diff without a file", {"--diff", "--"}, kScriptUsage, 2},
      {"--check -i without a file", {"--check", "-i"}, kScriptUsage, 2},
      {"-o with two inputs",
       {"--check", "-o", "x.qc", "clean.qc", "dirty.qc"},
       "traksort: option '-o' goes with one input, and not with -i or --diff\n" + kScriptUsage,
       2},
      {"-o with -i",
       {"-o", "x.qc", "-i", "clean.qc"},
       "traksort: option '-o' goes with one input, and not with -i or --diff\n" + kScriptUsage,
       1},
      {"standard input named", {"--check", "--stdin-filename", "maps/dirty.qc", "-"}, "maps/" + warning, 1},
      {"the name for standard input is not a named input's",
       {"--check", "--stdin-filename", "x.qc", "dirty.qc"},
       warning,
       1},
      {"a last 0 is an increment", {"--check", "clean.qc", "0"}, "", 0},
      // Whole scripts: a warning is a line -i would keep as written.
      {"-i: a clean script", {"--check", "-i", "clean.qc", "0"}, "", 0},
      {"-i: one warning", {"--check", "-i", "kept.qc"}, kept, 1},
      {"-i: warnings", {"--check", "-i", "clean.qc", "kepttwice.qc"}, kepttwice, 1},
      {"-i: a refused increment counts as a warning", {"--check", "-i", "clean.qc", "12"}, kRefused, 1},
      // --diff: 1 only when something would change.
      {"--diff: nothing would change", {"--diff", "clean.qc", "0"}, "", 0},
      {"--diff: a refused increment changes nothing", {"--diff", "clean.qc", "12"}, kRefused, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writefile(dir / "clean.qc", clean);
    writefile(dir / "dirty.qc", dirty);
    writefile(dir / "kept.qc", clean + notread);
    writefile(dir / "kepttwice.qc", notread + notread);
    RunSetup setup;
    setup.stdinfile = "dirty.qc";
    Outcome o = runtool(dir.path, row.args, setup);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(nonotes(o.errors), row.errors);
    EXPECT_EQ(o.status, row.status);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"clean.qc", "dirty.qc", "kept.qc", "kepttwice.qc"}));
    EXPECT_EQ(readfile(dir / "kept.qc"), clean + notread);
  }
}

TEST(Script, TheHelpIsWholeWhateverComesWithIt) {
  TempDir dir;
  const Outcome help = runtool(dir.path, {"--help"});
  ASSERT_EQ(help.status, 0);
  const std::string text = help.console.substr(head({"--help"}).size());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-h", "--version"},
                                               {"-q", "-h"},
                                               {"-o", "-", "-h"},
                                               {"-i", "-h"},
                                               {"--diff", "--help", "x"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    Outcome o = runtool(dir.path, args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, head(args) + text);
    EXPECT_EQ(nonotes(o.errors), "");
  }
  for (const char* option : {"--fix", "-i, --in-place[=SUFFIX]", "--diff", "--stdin-filename NAME"}) {
    EXPECT_NE(text.find(std::string("\n  ") + option + (option[2] == 'f' || option[3] == 'i' ? " " : "\n")),
              std::string::npos)
        << option;
  }
  EXPECT_TRUE(listing(dir.path).empty());
}

// Waits, at most the bound of a run, for the child `pid` to stop or end:
// true when it stopped; else false, with its status in `wstatus`.
bool waitforstop(pid_t pid, int& wstatus) {
  const auto until = std::chrono::steady_clock::now() + runbound();
  for (;;) {
    const pid_t got = waitpid(pid, &wstatus, WNOHANG | WUNTRACED);
    if (got == pid) return WIFSTOPPED(wstatus);
    if (got < 0 || std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A signal while the replacement is there and before it takes the file's
// name: the tool is stopped (by the preload) just before it sets the new
// file's mode, or just before the rename, and signalled there; it must end
// by the signal, with the script as it was and nothing beside it.
TEST(Script, AnInterruptedInPlaceLeavesTheFile) {
  if (!nativerun()) GTEST_SKIP() << "signals need a native run";
#if defined(FAILINGCALLS)
  std::string script = "void() a =\n{\n";
  for (int i = 0; i < 2000; ++i) script += "\tSpawnWaypointNum('1 2 3', 1, " + std::to_string(i % 1000) + ", 0);\n";
  script += "};\n";
  for (const char* point : {"fchmod", "rename"}) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string("before ") + point + ", " + strsignal(sig));
      TempDir dir;
      writefile(dir / "maps.qc", script);
      const pid_t pid = starttool(dir.path, {"-i", "maps.qc"}, [point] {
        quietchild();
        setenv("TRAKSORT_TEST_STOP_AT", point, 1);
        setenv("LD_PRELOAD", FAILINGCALLS, 1);
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
      });
      int wstatus = 0;
      ASSERT_TRUE(waitforstop(pid, wstatus)) << "the run did not stop before " << point << ": status " << wstatus;
      const std::vector<std::string> there = listing(dir.path);
      kill(pid, sig);
      kill(pid, SIGCONT);
      waitpid(pid, &wstatus, 0);
      ASSERT_EQ(there.size(), 2u) << "no temporary file beside the script";
      EXPECT_EQ(there[0].rfind(".maps.qc.", 0), 0u) << there[0];
      EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == sig) << wstatus;
      EXPECT_TRUE(samebytes(script, readfile(dir / "maps.qc")));
      EXPECT_EQ(listing(dir.path), std::vector<std::string>{"maps.qc"});
    }
  }
#else
  GTEST_SKIP() << "stopping the run at a chosen call needs the preloaded library of these tests";
#endif
}

}  // namespace

namespace {

// The map is the unit: the two blocks of dm6 are renumbered as one (no
// number of a team given twice that was not the same before) and the twin
// across its line of code is found; each braced branch of dm7 is a map of
// its own; dm8's numbers are dm6's, and no twin. -i names the lines of the
// script as written, --diff and --check the lines as read; a second -i
// says only what still holds and writes nothing.
TEST(Script, EachMapIsRenumberedWholeAndCheckedForTwinsWithin) {
  struct Row {
    const char* name;
    std::vector<std::string> extra;
    const char* expected;
    std::string inplace;  // the messages of -i
    std::string again;    // of -i on its own output
    std::string asread;   // of --diff, whose warnings are --check's
  };
  const Row rows[] = {
      {"no increment",
       {},
       "routes.expected",
       "routes.qc:6: note: fixed: the whole last argument 'CAMP | DUCK' kept (read as 'CAMP' without --fix); written "
       "as "
       "SpawnWaypointNum('200.0 0.0 24.0', 1, 4, CAMP | DUCK);\n"
       "routes.qc:9: note: fixed: comment after the statement kept; written as "
       "SpawnWaypointNum('300.0 0.0 24.0', 2, 30, 0); // sniper\n"
       "routes.qc:15: warning: team 2 number 30 also at line 9\n",
       "routes.qc:15: warning: team 2 number 30 also at line 9\n",
       "routes.qc:7: note: fixed: the whole last argument 'CAMP | DUCK' kept (read as 'CAMP' without --fix); written "
       "as "
       "SpawnWaypointNum('200.0 0.0 24.0', 1, 4, CAMP | DUCK);\n"
       "routes.qc:8: note: fixed: comment after the statement kept; written as "
       "SpawnWaypointNum('300.0 0.0 24.0', 2, 30, 0); // sniper\n"
       "routes.qc:15: warning: team 2 number 30 also at line 8\n"},
      {"increment 3",
       {"3"},
       "routes-3.expected",
       "routes.qc:6: note: fixed: the whole last argument 'CAMP | DUCK' kept (read as 'CAMP' without --fix); written "
       "as "
       "SpawnWaypointNum('200.0 0.0 24.0', 1, 3, CAMP | DUCK);\n"
       "routes.qc:10: note: fixed: comment after the statement kept; written as "
       "SpawnWaypointNum('300.0 0.0 24.0', 2, 12, 0); // sniper\n"
       "routes.qc:17: warning: team 2 number 30 also at line 10\n",
       "routes.qc:17: warning: team 2 number 12 also at line 10\n",
       "routes.qc:7: note: fixed: the whole last argument 'CAMP | DUCK' kept (read as 'CAMP' without --fix); written "
       "as "
       "SpawnWaypointNum('200.0 0.0 24.0', 1, 3, CAMP | DUCK);\n"
       "routes.qc:8: note: fixed: comment after the statement kept; written as "
       "SpawnWaypointNum('300.0 0.0 24.0', 2, 12, 0); // sniper\n"
       "routes.qc:15: warning: team 2 number 30 also at line 8\n"},
  };
  for (const Variant& v : kVariants) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(v.name) + ", " + row.name);
      TempDir dir;
      const std::string input = v.ends(readfile(data("routes.qc")));
      writefile(dir / "routes.qc", input);
      const auto run = [&](std::vector<std::string> args) {
        args.emplace_back("routes.qc");
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        return runtool(dir.path, args);
      };
      Outcome o = run({"--diff"});
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.errors, row.asread);
      o = run({"--check", "-i"});
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.errors, nonotes(row.asread));
      EXPECT_TRUE(samebytes(input, readfile(dir / "routes.qc")));

      o = run({"-i"});
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.console, "");
      EXPECT_EQ(o.errors, row.inplace);
      const std::string want = v.ends(readfile(data(row.expected)));
      EXPECT_TRUE(samebytes(want, readfile(dir / "routes.qc")));

      const Stamp before = stamp(dir / "routes.qc");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      o = run({"-i"});
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.errors, row.again);
      EXPECT_TRUE(stamp(dir / "routes.qc") == before);
      o = run({"--diff"});
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.console, "");
      EXPECT_EQ(o.errors, row.again);
    }
  }
}

}  // namespace

namespace {

// A statement line kept as written (it cannot be read whole), and a
// statement on a line of code, which no block holds, keep their numbers, so
// the twins of a map take them in: renumbering must not give such a number
// to another statement of its team unsaid, and --check -i says so again on
// the result. Without an increment the numbers as written are compared;
// lines in comments or strings and another map's lines take no part, nor do
// twins made only of lines of code (the branches of an unbraced if). -i
// names the lines as written, --check -i the lines as read.
TEST(Script, StatementsLeftAsWrittenTakePartInTheMapsTwins) {
  const std::string kept = "\tSpawnWaypointNum('2 2', 1, 0, 0);\n";
  const std::string keptwarning = "warning: vector of 2 numbers, not 3; kept as written\n";
  struct Row {
    const char* name;
    std::string script;
    std::vector<std::string> extra;
    std::string asread;   // --check -i
    std::string inplace;  // -i, then --check -i on its output
  };
  const std::string f = "void() f =\n{\n";
  const Row rows[] = {
      {"renumbered onto the kept number",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n" + kept + "};\n",
       {"1"},
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: " + keptwarning,
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: " + keptwarning},
      {"other numbers as written",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n" + kept + "};\n",
       {},
       "kp.qc:4: " + keptwarning,
       "kp.qc:4: " + keptwarning},
      {"the same number as written",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tSpawnWaypointNum('2 2', 1, 7, 0);\n};\n",
       {},
       "kp.qc:4: warning: team 1 number 7 also at line 3\nkp.qc:4: " + keptwarning,
       "kp.qc:4: warning: team 1 number 7 also at line 3\nkp.qc:4: " + keptwarning},
      {"the kept line first",
       f + kept + "\tSpawnWaypointNum('1 1 1', 1, 5, 0);\n};\n",
       {"1"},
       "kp.qc:3: " + keptwarning + "kp.qc:4: warning: team 1 number 0 also at line 3\n",
       "kp.qc:3: " + keptwarning + "kp.qc:4: warning: team 1 number 0 also at line 3\n"},
      {"lines moved by the renumbering",
       f + "\tSpawnWaypointNum('1 1 1', 2, 0, 0);\n\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n" + kept + "};\n",
       {"1"},
       "kp.qc:5: warning: team 1 number 0 also at line 4\nkp.qc:5: " + keptwarning,
       "kp.qc:6: warning: team 1 number 0 also at line 3\nkp.qc:6: " + keptwarning},
      // The second statement is the first's twin, which the table says
      // already: said once.
      {"a kept line before two statements of its number",
       f + kept + "\tSpawnWaypointNum('1 1 1', 1, 0, 0);\n\tSpawnWaypointNum('1 1 2', 1, 0, 0);\n};\n",
       {},
       "kp.qc:3: " + keptwarning +
           "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:5: warning: team 1 number 0 also at line 4\n",
       "kp.qc:3: " + keptwarning +
           "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:5: warning: team 1 number 0 also at line 4\n"},
      {"two kept lines",
       f + kept + "\tSpawnWaypointNum('2 3', 1, 0, 0);\n};\n",
       {"1"},
       "kp.qc:3: " + keptwarning + "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: " + keptwarning,
       "kp.qc:3: " + keptwarning + "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: " + keptwarning},
      {"another map",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n};\nvoid() g =\n{\n" + kept + "};\n",
       {"1"},
       "kp.qc:7: " + keptwarning,
       "kp.qc:7: " + keptwarning},
      {"commented out",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\t// SpawnWaypointNum('2 2', 1, 0, 0);\n"
           "\t/* SpawnWaypointNum('2 2', 1, 0, 0);\n\tSpawnWaypointNum('2 2', 1, 0, 0); */\n"
           "\tSpawnWaypointNum('1 1 2', 1, 8, 0);\n};\n",
       {"1"},
       "",
       ""},
      {"renumbered onto a statement after code",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tself.x = 1; SpawnWaypointNum('2 2 2', 1, 0, 0);\n"
           "\tSpawnWaypointNum('1 1 2', 1, 9, 0);\n};\n",
       {"1"},
       "kp.qc:4: warning: team 1 number 0 also at line 3\n",
       "kp.qc:4: warning: team 1 number 0 also at line 3\n"},
      {"a statement line that leaves a comment open",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tSpawnWaypointNum('2 2 2', 1, 0, 0); /* old\n\t*/\n"
           "\tSpawnWaypointNum('1 1 2', 1, 5, 0);\n};\n",
       {"1"},
       "kp.qc:6: warning: team 1 number 0 also at line 4\n",
       "kp.qc:6: warning: team 1 number 0 also at line 4\n"},
      {"a statement after a comment's end",
       f + "\t/* old\n\t*/ SpawnWaypointNum('2 2 2', 1, 0, 0);\n\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n};\n",
       {"1"},
       "kp.qc:5: warning: team 1 number 0 also at line 4\n",
       "kp.qc:5: warning: team 1 number 0 also at line 4\n"},
      {"a statement after a brace on a line of code, in the map after the brace",
       "SpawnWaypointNum('0 0 0', 1, 3, 0);\n" + f +
           "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tSpawnWaypointNum('2 2 2', 2, 0, 0); }; "
           "SpawnWaypointNum('2 2 3', 1, 0, 0);\n",
       {"1"},
       "kp.qc:5: warning: team 1 number 0 also at line 1\n",
       "kp.qc:5: warning: team 1 number 0 also at line 1\n"},
      // The game reads a statement on over its line's end.
      {"renumbered onto a kept statement that goes on past its line",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tSpawnWaypointNum\n\t('2 2 2', 1, 0, 0);\n};\n",
       {"1"},
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: warning: no opening parenthesis; kept as written\n",
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: warning: no opening parenthesis; kept as written\n"},
      {"renumbered onto a kept statement with a comment inside it",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tSpawnWaypointNum('2 2 2', 1, /* was 3 */ 0, 0);\n};\n",
       {"1"},
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: warning: comment inside the statement; kept as "
       "written\n",
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: warning: comment inside the statement; kept as "
       "written\n"},
      {"renumbered onto a statement after code that goes on past its line",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tif (a) SpawnWaypointNum('2 2 2', 1,\n\t\t0, 0);\n};\n",
       {"1"},
       "kp.qc:4: warning: team 1 number 0 also at line 3\n",
       "kp.qc:4: warning: team 1 number 0 also at line 3\n"},
      {"lines of code moved by the renumbering",
       f + "\tSpawnWaypointNum('1 1 1', 2, 0, 0);\n\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n"
           "\tx = 1; SpawnWaypointNum('2 2 2', 1, 0, 0);\n};\n",
       {"1"},
       "kp.qc:5: warning: team 1 number 0 also at line 4\n",
       "kp.qc:6: warning: team 1 number 0 also at line 3\n"},
      // Kept as written, the number is the one the game reads: 0.0 and
      // 0x0 are 0.
      {"renumbered onto a kept number written with a point",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tSpawnWaypointNum('2 2 2', 1, 0.0, 0);\n};\n",
       {"1"},
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: warning: number '0.0' is not read whole; kept as "
       "written\n",
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: warning: number '0.0' is not read whole; kept as "
       "written\n"},
      {"renumbered onto a team and number after code written in hexadecimal",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tx = 1; SpawnWaypointNum('2 2 2', 0x1, 0X0, 0);\n};\n",
       {"1"},
       "kp.qc:4: warning: team 1 number 0 also at line 3\n",
       "kp.qc:4: warning: team 1 number 0 also at line 3\n"},
      {"a fraction, an expression: no number to compare",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tSpawnWaypointNum('2 2 2', 1, 0.5, 0);\n"
           "\tx = 1; SpawnWaypointNum('2 2 2', 1, n - 1, 0);\n\tx = 1; SpawnWaypointNum('2 2 2', 1, -, 0);\n};\n",
       {"1"},
       "kp.qc:4: warning: number '0.5' is not read whole; kept as written\n",
       "kp.qc:4: warning: number '0.5' is not read whole; kept as written\n"},
      {"a kept number in capital hexadecimal digits",
       f + "\tSpawnWaypointNum('1 1 1', 1, 10, 0);\n\tx = 1; SpawnWaypointNum('2 2 2', 1, 0xA, 0);\n};\n",
       {},
       "kp.qc:4: warning: team 1 number 10 also at line 3\n",
       "kp.qc:4: warning: team 1 number 10 also at line 3\n"},
      // -1 is not 1; the least 32-bit number is a number.
      {"negative kept numbers",
       f + "\tSpawnWaypointNum('1 1 1', 1, 1, 0);\n\tSpawnWaypointNum('1 1 2', 1, -2147483648, 0);\n"
           "\tx = 1; SpawnWaypointNum('2 2 2', 1, -1, 0);\n\tx = 1; SpawnWaypointNum('2 2 3', 1, -2147483648, "
           "0);\n};\n",
       {},
       "kp.qc:6: warning: team 1 number -2147483648 also at line 4\n",
       "kp.qc:6: warning: team 1 number -2147483648 also at line 3\n"},
      {"renumbered onto the second statement of a kept line",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n\tSpawnWaypointNum('2 2', 1, 3, 0); SpawnWaypointNum('2 2 2', 1, 0, "
           "0);\n};\n",
       {"1"},
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: " + keptwarning,
       "kp.qc:4: warning: team 1 number 0 also at line 3\nkp.qc:4: " + keptwarning},
      {"lines of code alone, and text that is no statement",
       f + "\tif (a) SpawnWaypointNum('1 1 1', 1, 3, 0);\n\telse SpawnWaypointNum('2 2 2', 1, 3, 0);\n"
           "\tdprint(\"x SpawnWaypointNum('2 2 2', 1, 0, 0);\"); // SpawnWaypointNum('2 2 2', 1, 0, 0);\n"
           "\tmySpawnWaypointNum('2 2 2', 1, 0, 0);\n\tSpawnWaypointNum('1 1 2', 1, 9, 0);\n};\n",
       {"1"},
       "",
       ""},
      {"a line of code in another map",
       f + "\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n};\nvoid() g =\n{\n\tx = 1; SpawnWaypointNum('2 2 2', 1, 0, 0);\n"
           "\tSpawnWaypointNum('1 1 1', 2, 7, 0);\n};\n",
       {"1"},
       "",
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writefile(dir / "kp.qc", row.script);
    const auto run = [&](std::vector<std::string> args, bool increment) {
      args.emplace_back("kp.qc");
      if (increment) args.insert(args.end(), row.extra.begin(), row.extra.end());
      return runtool(dir.path, args);
    };
    Outcome o = run({"--check", "-i"}, true);
    EXPECT_EQ(o.status, row.asread.empty() ? 0 : 1);
    EXPECT_EQ(o.errors, row.asread);
    o = run({"-i"}, true);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, row.inplace);
    o = run({"--check", "-i"}, false);
    EXPECT_EQ(o.status, row.inplace.empty() ? 0 : 1);
    EXPECT_EQ(o.errors, row.inplace);
  }
}

}  // namespace

namespace {

// A braced map inside another is renumbered from 0 on its own, so with an
// increment its first statement says that it is numbered apart from the
// enclosing map's, which run with it: also where the statements of one of
// the two keep their numbers (on lines of code, or kept as written) and
// only the other's are renumbered. Where neither is renumbered there is
// nothing to say. -i names the lines as written, --check -i as read.
TEST(Script, AMapInsideAnotherIsSaidToBeNumberedApart) {
  const std::string f = "void() f =\n{\n";
  const std::string outer = "\tSpawnWaypointNum('1 1 1', 1, 5, 0);\n";
  const std::string inner = "\tif (a) {\n\t\tSpawnWaypointNum('2 2 2', 1, 9, 0);\n\t}\n";
  const std::string kept = "vector of 2 numbers, not 3; kept as written\n";
  const std::string twoteams = "\tSpawnWaypointNum('1 1 1', 2, 0, 0);\n\tSpawnWaypointNum('1 1 1', 1, 7, 0);\n";
  struct Row {
    const char* name;
    std::string script;
    std::string asread;   // --check -i 1
    std::string inplace;  // -i 1
  };
  const Row rows[] = {
      {"both renumbered", f + "\tSpawnWaypointNum('3 3 3', 1, 7, 0);\n" + outer + inner + "};\n",
       "ap.qc:6: warning: renumbered as a map of its own, apart from the enclosing map at line 4\n",
       "ap.qc:6: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n"},
      {"the enclosing map's statement on a line of code",
       f + "\tself.x = 1; SpawnWaypointNum('1 1 1', 1, 0, 0);\n" + inner + "};\n",
       "ap.qc:5: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n",
       "ap.qc:5: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n"},
      {"the enclosing map's statement kept as written", f + "\tSpawnWaypointNum('1 1', 1, 0, 0);\n" + inner + "};\n",
       "ap.qc:3: warning: " + kept +
           "ap.qc:5: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n",
       "ap.qc:3: warning: " + kept +
           "ap.qc:5: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n"},
      {"the inner map's statement in a brace pair of its line",
       f + outer + "\tif (a) { SpawnWaypointNum('2 2 2', 1, 0, 0); }\n};\n",
       "ap.qc:4: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n",
       "ap.qc:4: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n"},
      {"the inner map's statement kept as written",
       f + outer + "\tif (a) {\n\t\tSpawnWaypointNum('2 2', 1, 0, 0);\n\t}\n};\n",
       "ap.qc:5: warning: renumbered as a map of its own, apart from the enclosing map at line 3\nap.qc:5: warning: " +
           kept,
       "ap.qc:5: warning: renumbered as a map of its own, apart from the enclosing map at line 3\nap.qc:5: warning: " +
           kept},
      {"past a brace pair without statements",
       f + "\tself.x = 1; SpawnWaypointNum('1 1 1', 1, 0, 0);\n\twhile (b) {\n\t\tx = 1;\n" + inner + "\t}\n};\n",
       "ap.qc:7: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n",
       "ap.qc:7: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n"},
      {"past a pair whose statements keep their numbers, to the renumbered one",
       f + outer +
           "\tif (a) {\n\t\tSpawnWaypointNum('2 2', 2, 0, 0);\n\t\tif (b) { SpawnWaypointNum('3 3 3', 1, 0, 0); "
           "}\n\t}\n};\n",
       "ap.qc:5: warning: renumbered as a map of its own, apart from the enclosing map at line 3\nap.qc:5: warning: " +
           kept + "ap.qc:6: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n",
       "ap.qc:5: warning: renumbered as a map of its own, apart from the enclosing map at line 3\nap.qc:5: warning: " +
           kept + "ap.qc:6: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n"},
      // Two teams: the renumbered map gains a blank line between them, so
      // the lines as read and as written part after it.
      {"lines moved, the inner map's statement in a brace pair of its line",
       f + twoteams + "\tif (a) { SpawnWaypointNum('2 2 2', 1, 5, 0); }\n};\n",
       "ap.qc:5: warning: renumbered as a map of its own, apart from the enclosing map at line 4\n",
       "ap.qc:6: warning: renumbered as a map of its own, apart from the enclosing map at line 3\n"},
      {"lines moved, the inner map's statement kept as written",
       f + twoteams + "\tif (a) {\n\t\tSpawnWaypointNum('2 2', 1, 5, 0);\n\t}\n};\n",
       "ap.qc:6: warning: renumbered as a map of its own, apart from the enclosing map at line 4\nap.qc:6: warning: " +
           kept,
       "ap.qc:7: warning: renumbered as a map of its own, apart from the enclosing map at line 3\nap.qc:7: warning: " +
           kept},
      {"neither renumbered",
       f + "\tself.x = 1; SpawnWaypointNum('1 1 1', 1, 0, 0);\n\tif (a) { SpawnWaypointNum('2 2 2', 1, 0, 0); }\n};\n",
       "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writefile(dir / "ap.qc", row.script);
    Outcome o = runtool(dir.path, {"--check", "-i", "ap.qc", "1"});
    EXPECT_EQ(o.status, row.asread.empty() ? 0 : 1);
    EXPECT_EQ(o.errors, row.asread);
    o = runtool(dir.path, {"-i", "ap.qc", "1"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, row.inplace);
    // Not renumbered, nothing is apart.
    o = runtool(dir.path, {"--check", "-i", "ap.qc"});
    EXPECT_EQ(o.errors.find("apart"), std::string::npos) << o.errors;
  }
}

}  // namespace

namespace {

// A tidy script whose every line the run without --fix would write
// otherwise (flags with blanks, in parentheses, a string, comments after
// statements, commented-out statements, a line far past 79 characters):
// -i, --diff and --check -i say nothing, exit 0 and write nothing, in
// every line end. With an increment that changes no number, neither.
TEST(Script, ATidyScriptGetsNoWord) {
  for (const Variant& v : kVariants) {
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"-i"}, {"--diff"}, {"--check", "-i"}, {"-i", "1"}}) {
      SCOPED_TRACE(std::string(v.name) + ", " + mode[0]);
      TempDir dir;
      const std::string tidy = v.ends(readfile(data("tidy.qc")));
      writefile(dir / "tidy.qc", tidy);
      const Stamp before = stamp(dir / "tidy.qc");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::vector<std::string> args = {mode[0]};
      if (mode[0] == "--check") args.emplace_back("-i");
      args.emplace_back("tidy.qc");
      if (mode.size() > 1 && mode[1] == "1") args.emplace_back("1");
      const Outcome o = runtool(dir.path, args);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.console, "");
      EXPECT_EQ(o.errors, "");
      EXPECT_TRUE(stamp(dir / "tidy.qc") == before);
      EXPECT_EQ(listing(dir.path), std::vector<std::string>{"tidy.qc"});
    }
  }
  // More such lines than the notes kept: none counted either.
  std::string many = "{\n";
  for (int i = 0; i < 150; ++i) {
    many += "\tSpawnWaypointNum('" + std::to_string(i) + ".0 2.0 3.0', 1, " + std::to_string(i) + ", CAMP | DUCK);\n";
  }
  many += "}\n";
  TempDir dir;
  writefile(dir / "many.qc", many);
  for (const char* increment : {"1", "0"}) {
    SCOPED_TRACE(increment);
    const Outcome o = runtool(dir.path, {"-i", "many.qc", increment});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
  }
  EXPECT_TRUE(samebytes(many, readfile(dir / "many.qc")));
}

}  // namespace

namespace {

// Line `n` (1-based) of `text`, without its line end.
std::string lineof(const std::string& text, std::uint64_t n) {
  std::size_t at = 0;
  for (std::uint64_t k = 1; k < n && at != std::string::npos; ++k) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos || at >= text.size()) return "";
  const std::size_t end = text.find('\n', at);
  std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The team and number of the statement on a line, as written there.
std::string keyof(const std::string& line) {
  const std::size_t close = line.find_first_of("'\"", line.find_first_of("'\"") + 1);
  if (line.find("SpawnWaypointNum") == std::string::npos || close == std::string::npos) return "none";
  std::string rest = line.substr(close + 1);
  std::string key;
  int commas = 0;
  for (const char c : rest) {
    if (c == ',') ++commas;
    if (commas == 3) break;
    if (c != ' ' && c != '\t') key += c;
  }
  return key;
}

// The vector of the statement on a line, as written there.
std::string vectorof(const std::string& line) {
  const std::size_t open = line.find_first_of("'\"");
  const std::size_t close = open == std::string::npos ? open : line.find_first_of("'\"", open + 1);
  return close == std::string::npos ? "none" : line.substr(open + 1, close - open - 1);
}

// Every NAME:LINE: of `errors` names a line of `text` (the script as
// written for -i, as read for --diff and --check) that holds the statement
// meant: the statement shown as written, the twin and the earlier copy of
// one team and number, the place given twice. Returns how many warnings
// it checked.
int checklines(const std::string& errors, const std::string& text, bool written) {
  int checked = 0;
  for (std::size_t at = 0; at < errors.size();) {
    std::size_t end = errors.find('\n', at);
    if (end == std::string::npos) end = errors.size();
    std::string message = errors.substr(at, end - at);
    at = end + 1;
    if (!message.empty() && message.back() == '\r') message.pop_back();
    const std::size_t colon = message.find(':', message.find(':') + 1);
    const std::string number =
        colon == std::string::npos ? "" : message.substr(message.find(':') + 1, colon - message.find(':') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      ADD_FAILURE() << "not a message of a line: " << message;
      continue;
    }
    const std::string name = message.substr(0, message.find(':'));
    const std::uint64_t line = std::stoull(message.substr(name.size() + 1, colon - name.size() - 1));
    const std::string held = lineof(text, line);
    SCOPED_TRACE(message + "\n  line " + std::to_string(line) + ": " + held);
    EXPECT_NE(held.find("SpawnWaypointNum"), std::string::npos);
    const std::size_t shown = message.find("; written as ");
    if (written && shown != std::string::npos) {
      const std::size_t from = shown + 13;
      const std::string statement = message.substr(from, message.find(");", from) + 2 - from);
      EXPECT_NE(held.find(statement), std::string::npos);
    }
    const std::size_t also = message.find(" also at line ");
    if (also != std::string::npos) {
      const std::string other = lineof(text, std::stoull(message.substr(also + 14)));
      EXPECT_EQ(keyof(held), keyof(other)) << other;
      EXPECT_NE(keyof(held), "none");
    }
    const std::size_t place = message.find("same position as line ");
    if (place != std::string::npos) {
      const std::string other = lineof(text, std::stoull(message.substr(place + 22)));
      if (written) {
        EXPECT_EQ(vectorof(held), vectorof(other)) << other;
      }
      EXPECT_NE(vectorof(other), "none");
    }
    if (message.find(": warning: ") != std::string::npos) ++checked;
  }
  return checked;
}

TEST(Script, EveryMessageNamesTheLineOfItsStatement) {
  const std::string twoblocks =
      "void() m =\n{\n"
      "\tSpawnWaypointNum('1 1 1', 2, 9, 0);\n"
      "\n"
      "\t// the ledge\n"
      "\tSpawnWaypointNum('2 2 2', 2, 3, CAMP | DUCK);\n"
      "\tSpawnWaypointNum('3 3 3', 1, 5, 0);   SpawnWaypointNum('4 4 4', 1, 4, 0);\n"
      "\tdprint(\"SpawnWaypointNum: second half\\n\");\n"
      "\tSpawnWaypointNum('5 5 5', 1, 2, 0);\n"
      "\tSpawnWaypointNum('6 6 6', 2, 9, 0);\n"
      "\tSpawnWaypointNum('1 2', 1, 7, 0);\n"
      "\tSpawnWaypointNum('1 1 1', 2, 1, 0);\n"
      "};\n";
  const std::string nested =
      "void() n =\n{\n"
      "\tSpawnWaypointNum('9 9 9', 1, 9, 0);\n"
      "\tif (x)\n\t{\n"
      "\t\tSpawnWaypointNum('8 8 8', 1, 9, 0); // no twin: a map of its own\n"
      "\t\tSpawnWaypointNum('7 7 7', 1, 1, 0);\n"
      "\t}\n"
      "\tSpawnWaypointNum('9.04 9 9', 1, 0, 0);\n"
      "};\n";
  struct Row {
    const char* name;
    std::string script;
    std::vector<std::string> extra;
    int warnings;  // at least
  };
  const Row rows[] = {
      {"two blocks of one map", twoblocks, {}, 3},
      {"two blocks of one map, renumbered", twoblocks, {"2"}, 3},
      {"a map inside a map, renumbered", nested, {"1"}, 2},
  };
  for (const Variant& v : kVariants) {
    for (const Row& row : rows) {
      const std::string input = v.ends(row.script);
      for (const char* mode : {"-i", "-i -", "--diff", "--check -i"}) {
        SCOPED_TRACE(std::string(v.name) + ", " + row.name + ", " + mode);
        TempDir dir;
        writefile(dir / "m.qc", input);
        RunSetup setup;
        std::vector<std::string> args;
        if (std::string(mode) == "-i -") {
          setup.stdinfile = "m.qc";
          setup.outputonstdout = true;
          args = {"-i", "--stdin-filename", "m.qc", "-"};
        } else if (std::string(mode) == "--check -i") {
          args = {"--check", "-i", "m.qc"};
        } else {
          args = {mode, "m.qc"};
        }
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        const Outcome o = runtool(dir.path, args, setup);
        EXPECT_FALSE(o.hung);
        const bool written = mode[1] == 'i';
        const std::string text = std::string(mode) == "-i -" ? o.console : written ? readfile(dir / "m.qc") : input;
        EXPECT_GE(checklines(o.errors, text, written), row.warnings) << o.errors;
      }
    }
  }
}

}  // namespace
