// End-to-end tests of whole scripts under a hostile hand: standard input
// among files, backups that would overwrite what they keep, files changed
// or signals sent while a run replaces them, extended attributes and odd
// files. The built tool on real files in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#if defined(__linux__)
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#endif

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tool.h"

namespace {

// A script whose block -i orders: it changes under every run.
const std::string kScript =
    "void() a =\n{\n"
    "\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n"
    "\tSpawnWaypointNum('4 5 6', 1, 1, 0);\n"
    "};\n";
const std::string kTidied =
    "void() a =\n{\n"
    "\tSpawnWaypointNum('4.0 5.0 6.0', 1, 1, 0);\n"
    "\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n"
    "};\n";

TEST(Hostile, StandardInputGoesAloneAmongTheInputs) {
  const std::string error = "traksort: input '-' (standard input) goes alone, not with other inputs\n" + kScriptUsage;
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

namespace {

// A script of many blocks, each of which -i orders: large enough that
// the run takes a moment, and changed by every run.
std::string largescript() {
  std::string s;
  for (int f = 0; f < 2000; ++f) {
    s += "void() f" + std::to_string(f) + " =\n{\n";
    for (int i = 9; i > 0; --i) {
      s += "\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', 1, " + std::to_string(i) + ", 0);\n";
    }
    s += "};\n";
  }
  return s;
}

// The status of a process that ended, as runtool gives it.
int statusof(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

// Waits for `pid` to stop (`stopped`) or to end, within runbound(); a
// process that does neither is killed and fails the test. Returns the
// wait status, or -1 after such a kill.
int waitfor(pid_t pid, bool stopped) {
  const auto deadline = std::chrono::steady_clock::now() + runbound();
  int wstatus = 0;
  for (;;) {
    const pid_t got = waitpid(pid, &wstatus, WNOHANG | (stopped ? WUNTRACED : 0));
    if (got == pid) return wstatus;
    if (got < 0 || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &wstatus, 0);
  ADD_FAILURE() << "the run neither stopped nor ended in time";
  return -1;
}

#if defined(FAILINGCALLS)
// A run of the tool in `dir`, stopped by the preloaded calls just before
// its first call `call` (see failingcalls.cpp), so that a test can act at
// that point; its standard error goes to `errors`.
struct StoppedRun {
  pid_t pid = -1;
  bool stopped = false;
  int wstatus = 0;
  StoppedRun(const fs::path& dir, const std::vector<std::string>& args, const char* call, const fs::path& errors) {
    pid = starttool(dir, args, [call, errors] {
      const int null = open("/dev/null", O_WRONLY);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      setenv("LD_PRELOAD", FAILINGCALLS, 1);
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
      setenv("TRAKSORT_TEST_STOP_AT", call, 1);
    });
    wstatus = waitfor(pid, true);
    stopped = wstatus != -1 && WIFSTOPPED(wstatus);
  }
  /// Sends `sig` (unless 0) and lets the run go on; its status.
  int goon(int sig) {
    if (!stopped) return wstatus == -1 ? -1 : statusof(wstatus);
    if (sig != 0) kill(pid, sig);
    kill(pid, SIGCONT);
    const int w = waitfor(pid, false);
    return w == -1 ? -1 : statusof(w);
  }
};

// A signal that comes right after a file is put in place does not deny it:
// the run ends with the status of what it did. One that comes between two
// inputs leaves the rest as they are and ends the run with the signal.
TEST(Hostile, ASignalAtTheCommitDoesNotDenyIt) {
  if (!nativerun()) GTEST_SKIP() << "the stop is preloaded into a native run";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    {
      TempDir dir;
      fs::create_directory(dir / "work");
      writefile(dir / "work" / "a.qc", kScript);
      StoppedRun run(dir / "work", {"-i", "a.qc"}, "rename-done", dir / "errors");
      ASSERT_TRUE(run.stopped);
      EXPECT_EQ(run.goon(sig), 0);
      EXPECT_EQ(readfile(dir / "errors"), "");
      EXPECT_EQ(readfile(dir / "work" / "a.qc"), kTidied);
      EXPECT_EQ(listing(dir / "work"), std::vector<std::string>{"a.qc"});
    }
    {
      TempDir dir;
      fs::create_directory(dir / "work");
      writefile(dir / "work" / "a.qc", kScript);
      writefile(dir / "work" / "b.qc", kScript);
      writefile(dir / "work" / "a.qc.bak", "an older copy\n");
      StoppedRun run(dir / "work", {"-i.bak", "a.qc", "b.qc"}, "rename-done", dir / "errors");
      ASSERT_TRUE(run.stopped);
      EXPECT_EQ(run.goon(sig), 128 + sig);
      // a.qc and its backup both done; b.qc not begun.
      EXPECT_EQ(readfile(dir / "work" / "a.qc"), kTidied);
      EXPECT_EQ(readfile(dir / "work" / "a.qc.bak"), kScript);
      EXPECT_EQ(readfile(dir / "work" / "b.qc"), kScript);
      EXPECT_EQ(listing(dir / "work"), (std::vector<std::string>{"a.qc", "a.qc.bak", "b.qc"}));
    }
  }
}

// A change saved while -i tidies a file is not overwritten: the file is
// left as it now is, and nothing of the run stays beside it.
TEST(Hostile, AFileChangedWhileItIsTidiedIsLeftAsItIs) {
  if (!nativerun()) GTEST_SKIP() << "the stop is preloaded into a native run";
  const std::string script = largescript();
  const std::string saved = "// saved meanwhile\n" + script;
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> change;
    std::string now;
  };
  const Row rows[] = {
      {"replaced by another file",
       [&](const fs::path& p) {
         writefile(p.string() + ".new", script);
         fs::rename(p.string() + ".new", p);
       },
       script},
      {"written again, longer", [&](const fs::path& p) { writefile(p, saved); }, saved},
      {"written again, as long, later",
       [&](const fs::path& p) {
         std::string same = script;
         same[0] = '/';
         writefile(p, same);
         struct timespec later[2] = {{0, UTIME_OMIT}, {0, 0}};
         clock_gettime(CLOCK_REALTIME, &later[1]);
         later[1].tv_sec += 5;
         utimensat(AT_FDCWD, p.c_str(), later, 0);
       },
       "/" + script.substr(1)},
  };
  for (const Row& row : rows) {
    for (const char* option : {"-i", "-i.bak"}) {
      SCOPED_TRACE(std::string(row.name) + " " + option);
      TempDir dir;
      fs::create_directory(dir / "work");
      writefile(dir / "work" / "a.qc", script);
      if (option[2] != '\0') writefile(dir / "work" / "a.qc.bak", "an older copy\n");
      StoppedRun run(dir / "work", {option, "a.qc"}, "fclose", dir / "errors");
      ASSERT_TRUE(run.stopped);
      row.change(dir / "work" / "a.qc");
      EXPECT_EQ(run.goon(0), 1);
      EXPECT_EQ(readfile(dir / "errors"), "a.qc changed while it was being tidied; it is left as it is\n");
      EXPECT_TRUE(samebytes(row.now, readfile(dir / "work" / "a.qc")));
      if (option[2] != '\0') {
        EXPECT_EQ(readfile(dir / "work" / "a.qc.bak"), "an older copy\n");
        EXPECT_EQ(listing(dir / "work"), (std::vector<std::string>{"a.qc", "a.qc.bak"}));
      } else {
        EXPECT_EQ(listing(dir / "work"), std::vector<std::string>{"a.qc"});
      }
    }
  }
}

// A run with a suffix interrupted before the new file takes its name
// leaves NAME and NAME+SUFFIX as they were; one interrupted right after
// completes both.
// Neither leaves the backup the same file as NAME.
TEST(Hostile, AnInterruptedRunWithASuffixIsAllOrNothing) {
  if (!nativerun()) GTEST_SKIP() << "the stop is preloaded into a native run";
  const std::string script = largescript();
  for (const char* call : {"link", "fchmod", "rename", "rename-done"}) {
    SCOPED_TRACE(call);
    TempDir dir;
    fs::create_directory(dir / "work");
    writefile(dir / "work" / "big.qc", script);
    writefile(dir / "work" / "big.qc.bak", "an older copy\n");
    StoppedRun run(dir / "work", {"-i.bak", "big.qc"}, call, dir / "errors");
    ASSERT_TRUE(run.stopped);
    const bool before = std::string(call) != "rename-done";
    EXPECT_EQ(run.goon(SIGTERM), before ? 128 + SIGTERM : 0);
    EXPECT_TRUE(samebytes(before ? script : readfile(dir / "work" / "big.qc"), readfile(dir / "work" / "big.qc")));
    EXPECT_TRUE(readfile(dir / "work" / "big.qc") != (before ? "" : script));
    EXPECT_EQ(readfile(dir / "work" / "big.qc.bak"), before ? "an older copy\n" : script);
    EXPECT_EQ(listing(dir / "work"), (std::vector<std::string>{"big.qc", "big.qc.bak"}));
    struct stat a {
    }, b{};
    ASSERT_EQ(stat((dir / "work" / "big.qc").c_str(), &a), 0);
    ASSERT_EQ(stat((dir / "work" / "big.qc.bak").c_str(), &b), 0);
    EXPECT_NE(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 1u);
    EXPECT_EQ(b.st_nlink, 1u);
  }
}
#endif

// A backup name that is another input, or that two inputs share, is
// refused before any file is written.
TEST(Hostile, ABackupThatWouldTakeAnInputsPlaceIsRefused) {
  struct Row {
    std::vector<std::string> args;
    std::string errors;
  };
  const std::string none = "; no file is written\n";
  const Row rows[] = {
      {{"-i.b", "x", "x.b"}, "traksort: the backup x.b of x would take the place of the input x.b" + none},
      {{"-i.b", "x.b", "x"}, "traksort: the backup x.b of x would take the place of the input x.b" + none},
      {{"-i.b", "x", "x"}, "traksort: x and x would both be kept as x.b" + none},
      {{"-i.b", "x", "./x", "2"}, "traksort: x and ./x would both be kept as ./x.b" + none},
      {{"-i.b", "x", "sub/../x.b"},
       "traksort: the backup x.b of x would take the place of the input sub/../x.b" + none},
      {{"-i.b", "x", "link"}, "traksort: the backup x.b of x would take the place of the input link" + none},
  };
  bool skippedlink = false;
  for (const Row& row : rows) {
    std::string line;
    for (const std::string& w : row.args) line += w + " ";
    SCOPED_TRACE(line);
    if (windowsrun() && row.args.back() == "link") {
      skippedlink = true;
      continue;
    }
    TempDir dir;
    writefile(dir / "x", kScript);
    writefile(dir / "x.b", "the original x.b\n");
    fs::create_directory(dir / "sub");
    if (!windowsrun()) fs::create_symlink("x.b", dir / "link");
    const Outcome o = runtool(dir.path, row.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors, row.errors);
    EXPECT_EQ(readfile(dir / "x"), kScript);
    EXPECT_EQ(readfile(dir / "x.b"), "the original x.b\n");
  }
  // Without a clash, each input has its backup.
  TempDir dir;
  writefile(dir / "x", kScript);
  writefile(dir / "y", kScript);
  const Outcome o = runtool(dir.path, {"-i.b", "x", "y"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(readfile(dir / "x.b"), kScript);
  EXPECT_EQ(readfile(dir / "y.b"), kScript);
  EXPECT_EQ(readfile(dir / "x"), kTidied);
  if (skippedlink) GTEST_SKIP() << "a link to the backup: the Windows build under wine sees a host link as its file";
}

}  // namespace

#if defined(__linux__)
namespace {

// An access ACL as the system stores it in the attribute
// system.posix_acl_access: a version, then entries of a tag, permissions
// and an ID, in order of tag and ID.
std::string aclvalue(const std::vector<std::array<unsigned, 3>>& entries) {
  std::string v;
  const auto put = [&v](unsigned value, int bytes) {
    for (int b = 0; b < bytes; ++b) v += static_cast<char>((value >> (8 * b)) & 0xff);
  };
  put(2, 4);
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return v;
}
constexpr unsigned kUserObj = 1, kGroupObj = 4, kGroup = 8, kMask = 0x10, kOther = 0x20, kNone = 0xffffffff;

// The value of an extended attribute, or "(none)".
std::string attribute(const fs::path& p, const char* name) {
  char buf[4096];
  const ssize_t n = getxattr(p.c_str(), name, buf, sizeof buf);
  return n < 0 ? "(none)" : std::string(buf, static_cast<std::size_t>(n));
}

unsigned modeof(const fs::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// A replaced file keeps its ACL and its user.* attributes: a group that
// could only read cannot write after -i. And it gets no ACL that it did
// not have from the folder's default ACL.
TEST(Hostile, AReplacedFileKeepsItsAclAndAttributes) {
  if (!nativerun()) GTEST_SKIP() << "extended attributes are set on the host's files";
  TempDir dir;
  const fs::path file = dir / "a.qc";
  writefile(file, kScript);
  // The owning group may read; group 4242 may read and write, so the mask,
  // which the mode's group bits show, is rw-.
  const std::string acl =
      aclvalue({{kUserObj, 6, kNone}, {kGroupObj, 4, kNone}, {kGroup, 6, 4242}, {kMask, 6, kNone}, {kOther, 4, kNone}});
  if (setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the file system of " << dir.path << " takes no ACL: " << std::strerror(errno);
  }
  if (setxattr(file.c_str(), "user.origin", "map editor", 10, 0) != 0) {
    GTEST_SKIP() << "the file system of " << dir.path << " takes no user attributes: " << std::strerror(errno);
  }
  const unsigned mode = modeof(file);
  ASSERT_EQ(mode, 0664u);
  for (const char* option : {"-i", "-i.bak"}) {
    SCOPED_TRACE(option);
    writefile(file, kScript);
    const Outcome o = runtool(dir.path, {option, "a.qc"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(readfile(file), kTidied);
    EXPECT_EQ(attribute(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(attribute(file, "user.origin"), "map editor");
    EXPECT_EQ(modeof(file), mode);
  }
  // The backup is the earlier file itself: it has them too.
  EXPECT_EQ(attribute(dir / "a.qc.bak", "system.posix_acl_access"), acl);
  EXPECT_EQ(attribute(dir / "a.qc.bak", "user.origin"), "map editor");

  // A file without an ACL, in a folder whose default ACL would give group
  // 4242 write access to new files: the new file has no ACL either.
  TempDir other;
  writefile(other / "b.qc", kScript);
  fs::permissions(other / "b.qc", fs::perms(0640));
  const std::string fallback =
      aclvalue({{kUserObj, 7, kNone}, {kGroupObj, 5, kNone}, {kGroup, 7, 4242}, {kMask, 7, kNone}, {kOther, 5, kNone}});
  ASSERT_EQ(setxattr(other.path.c_str(), "system.posix_acl_default", fallback.data(), fallback.size(), 0), 0)
      << std::strerror(errno);
  const Outcome o = runtool(other.path, {"-i", "b.qc"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(readfile(other / "b.qc"), kTidied);
  EXPECT_EQ(attribute(other / "b.qc", "system.posix_acl_access"), "(none)");
  EXPECT_EQ(modeof(other / "b.qc"), 0640u);

  // Replaced by a user who cannot give the new file the old one's group:
  // the ACL's entry for the owning group (which could write), now the
  // user's own group, does no more than others may; that for group 4242
  // stays.
  if (!nobodycanrun()) GTEST_SKIP() << kNobodyCannotRun;
  TempDir third;
  chmod(third.path.c_str(), 0777);
  writefile(third / "c.qc", kScript);
  ASSERT_EQ(chown((third / "c.qc").c_str(), kNobody, 0), 0);
  const std::string writers =
      aclvalue({{kUserObj, 6, kNone}, {kGroupObj, 6, kNone}, {kGroup, 6, 4242}, {kMask, 6, kNone}, {kOther, 4, kNone}});
  ASSERT_EQ(setxattr((third / "c.qc").c_str(), "system.posix_acl_access", writers.data(), writers.size(), 0), 0);
  RunSetup setup;
  runasnobody(setup);
  const Outcome asnobody = runtool(third.path, {"-i", "c.qc"}, setup);
  EXPECT_EQ(asnobody.status, 0);
  EXPECT_EQ(asnobody.errors, "");
  EXPECT_EQ(readfile(third / "c.qc"), kTidied);
  struct stat st {};
  ASSERT_EQ(stat((third / "c.qc").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(
      attribute(third / "c.qc", "system.posix_acl_access"),
      aclvalue(
          {{kUserObj, 6, kNone}, {kGroupObj, 4, kNone}, {kGroup, 6, 4242}, {kMask, 6, kNone}, {kOther, 4, kNone}}));
}

}  // namespace
#endif

#if defined(__linux__)
namespace {

// A small file system of its own, a tmpfs mounted on a folder, where the
// test runs as root; unmounted at the end.
struct SmallDisk {
  fs::path path;
  bool mounted = false;
  std::string why;
  SmallDisk(const fs::path& at, const char* size) : path(at) {
    fs::create_directory(path);
    if (geteuid() != 0) {
      why = "only root mounts a small file system";
      return;
    }
    mounted = mount("traksort-test", path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    if (!mounted) why = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
};

// A run that fails for want of room leaves NAME and its earlier backup as
// they were, the backup not made a link to NAME; once there is room, the
// next run makes the backup.
TEST(Hostile, AFullDiskLosesNoBackup) {
  if (!nativerun()) GTEST_SKIP() << "a mount needs a native run";
  TempDir dir;
  SmallDisk disk(dir / "disk", "4m");
  if (!disk.mounted) GTEST_SKIP() << disk.why;
  const std::string script = largescript();  // about 700 KB, more once tidied
  ASSERT_GT(script.size(), std::size_t{400000});
  ASSERT_LT(script.size(), std::size_t{1000000});
  writefile(disk.path / "big.qc", script);
  writefile(disk.path / "big.qc.bak", "an older copy\n");
  // What room is left: less than the tidied text takes.
  writefile(disk.path / "filler", std::string(4 * 1024 * 1024 - script.size() - 100 * 1024, 'x'));
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(disk.path.c_str(), &vfs), 0);
  ASSERT_LT(vfs.f_bavail * vfs.f_frsize, script.size());
  for (const char* option : {"-i.bak", "-i"}) {
    SCOPED_TRACE(option);
    const Outcome o = runtool(disk.path, {option, "big.qc"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, "Unable to write output file big.qc.\n\ntraksort: big.qc: No space left on device\n");
    EXPECT_TRUE(samebytes(script, readfile(disk.path / "big.qc")));
    EXPECT_EQ(readfile(disk.path / "big.qc.bak"), "an older copy\n");
    EXPECT_EQ(listing(disk.path), (std::vector<std::string>{"big.qc", "big.qc.bak", "filler"}));
  }
  fs::remove(disk.path / "filler");
  const Outcome o = runtool(disk.path, {"-i.bak", "big.qc"});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(samebytes(script, readfile(disk.path / "big.qc.bak")));
  EXPECT_NE(readfile(disk.path / "big.qc"), script);
  struct stat a {
  }, b{};
  ASSERT_EQ(stat((disk.path / "big.qc").c_str(), &a), 0);
  ASSERT_EQ(stat((disk.path / "big.qc.bak").c_str(), &b), 0);
  EXPECT_NE(a.st_ino, b.st_ino);
  EXPECT_EQ(listing(disk.path), (std::vector<std::string>{"big.qc", "big.qc.bak"}));
}

}  // namespace
#endif
