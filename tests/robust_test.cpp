// End-to-end tests of odd settings: the console on a broken pipe or closed,
// signals ignored from the start, outputs that are links, devices, other
// users' files or have no room beside them, input held open after its end
// mark, limits of address space, and names that hold control characters.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <linux/fs.h>
#endif

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tool.h"

namespace {

const std::string kSnippet = "pre\n\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
const std::string kTidy = crlf("pre\n\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n" + kTrailer);
// A snippet with one warning, on its line 2.
const std::string kWarned = "pre\n\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); x\n";
const std::string kWarning =
    ": warning: text after the statement is dropped: 'x'; written as "
    "SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n";
const std::string kEarlier = "an earlier output\r\n";

bool asroot() { return geteuid() == 0; }

// What a file is: its inode, owner, group and mode.
struct stat statof(const fs::path& p) {
  struct stat st = {};
  lstat(p.c_str(), &st);
  return st;
}

// A folder that kNobody can reach, and a subfolder `name` with `mode`.
fs::path reachable(const TempDir& dir, const char* name, mode_t mode) {
  chmod(dir.path.c_str(), 0755);
  const fs::path sub = dir / name;
  fs::create_directory(sub);
  chmod(sub.c_str(), mode);
  return sub;
}

TEST(Robust, TheConsoleOnABrokenPipe) {
  // Standard output is a pipe nobody reads: the console's write fails, and
  // says so, with or without warnings (written while the temporary file
  // exists), after the commit, after a failed read; the output made stays.
  if (!nativerun()) GTEST_SKIP() << "a broken pipe needs a native run";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // "" for an input that fails to read
    std::string errors;
    bool output;  // in.out made
  };
  const std::string broken = "traksort: standard output: Broken pipe\n";
  const Case cases[] = {
      {"a clean input: the console fails after the commit", {"in.qc"}, kSnippet, broken, true},
      {"a warning: the console fails while the temporary file exists",
       {"in.qc"},
       kWarned,
       "in.qc:2" + kWarning + broken,
       true},
      {"a failed read", {"in.qc"}, "", "traksort: in.qc: Input/output error\n" + broken, false},
      {"the output itself on the pipe: a failed write",
       {"-o", "-", "in.qc"},
       kSnippet,
       "Unable to write output file -.\n\ntraksort: -: Broken pipe\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.input.empty()) {
      fs::create_symlink("/proc/self/mem", dir / "in.qc");
    } else {
      writefile(dir / "in.qc", c.input);
    }
    RunSetup setup;
    setup.brokenstdout = true;
    Outcome o = runtool(dir.path, c.args, setup);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, c.errors);
    if (c.output) {
      EXPECT_EQ(readfile(dir / "in.out"), kTidy);
      EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc"}));
    } else {
      EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.qc"}));
    }
  }
}

TEST(Robust, TheConsoleClosedOrShared) {
  if (!nativerun()) GTEST_SKIP() << "closed descriptors need a native run";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // in.qc
    std::function<void(RunSetup&)> setup;
    int status;
    std::string console;  // standard output (standard error too with errorsonstdout); "*" for any
    std::string errors;   // standard error
    std::string output;   // in.out afterwards, "" for none, "*" for no check
  };
  const std::string ran = head({"in.qc"}) + counts(1, "in.out");
  // An echo longer than the console's buffer: two names of about 4,000
  // bytes, "./" repeated.
  std::string longin, longout;
  for (int i = 0; i < 2000; ++i) longin += "./", longout += "./";
  longin += "in.qc";
  longout += "in.out";
  const Case cases[] = {
      {"-o - onto a closed standard output",
       {"-o", "-", "in.qc"},
       kSnippet,
       [](RunSetup& s) { s.closestdout = true; },
       1,
       "",
       "Unable to write output file -.\n\ntraksort: -: Bad file descriptor\n",
       ""},
      // A whole script's output on standard output, closed from the start.
      {"--diff onto a closed standard output",
       {"--diff", "in.qc"},
       kSnippet,
       [](RunSetup& s) { s.closestdout = true; },
       2,
       "",
       "Unable to write output file -.\n\ntraksort: -: Bad file descriptor\n",
       ""},
      {"the filter onto a closed standard output",
       {"-i", "-"},
       kSnippet,
       [](RunSetup& s) {
         s.closestdout = true;
         s.stdinfile = "in.qc";
       },
       1,
       "",
       "Unable to write output file -.\n\ntraksort: -: Bad file descriptor\n",
       ""},
      {"-o - appending to the input",
       {"-o", "-", "in.qc"},
       kSnippet,
       [](RunSetup& s) { s.stdoutfile = "in.qc"; },
       1,
       "",
       "Unable to open output file -: it is the input file.\n\n",
       ""},
      {"warnings and report on one pipe, in order",
       {"in.qc"},
       kWarned,
       [](RunSetup& s) { s.errorsonstdout = true; },
       0,
       head({"in.qc"}) + "in.qc:2" + kWarning + counts(1, "in.out"),
       "",
       kTidy},
      // Standard input read, so that the first file the run opens is the
      // output: on standard error's descriptor, were it left closed.
      {"standard error closed alone: no warning in the output",
       {"-o", "in.out", "-"},
       kWarned,
       [](RunSetup& s) {
         s.closestderr = true;
         s.stdinfile = "in.qc";
       },
       0,
       head({"-o", "in.out", "-"}) + counts(1, "in.out"),
       "",
       kTidy},
      {"standard error closed, the report onto the null device",
       {"in.qc"},
       kWarned,
       [](RunSetup& s) {
         s.closestderr = true;
         s.stdoutfile = "/dev/null";
       },
       0,
       "",
       "",
       kTidy},
      {"standard input closed and read as -",
       {"-"},
       kSnippet,
       [](RunSetup& s) {
         s.closestdin = true;
         s.outputonstdout = true;
       },
       0,
       crlf(kTrailer),
       "*",
       ""},
      {"a quiet run on a closed standard output",
       {"-q", "in.qc"},
       kSnippet,
       [](RunSetup& s) { s.closestdout = true; },
       0,
       "",
       "",
       kTidy},
      {"an echo longer than the buffer onto a full device",
       {"-o", longout, longin},
       kSnippet,
       [](RunSetup& s) { s.stdoutfile = "/dev/full"; },
       1,
       "",
       "traksort: standard output: No space left on device\n",
       kTidy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "in.qc", c.input);
    RunSetup setup;
    c.setup(setup);
    Outcome o = runtool(dir.path, c.args, setup);
    EXPECT_EQ(o.status, c.status);
    if (c.console != "*") {
      EXPECT_EQ(o.console, c.console);
    }
    if (c.errors != "*") {
      EXPECT_EQ(o.errors, c.errors);
    }
    EXPECT_EQ(readfile(dir / "in.qc"), c.input);
    if (c.output.empty()) {
      EXPECT_FALSE(fs::exists(dir / "in.out"));
    } else {
      EXPECT_EQ(readfile(dir / "in.out"), c.output);
    }
  }
}

// Runs the tool on `args` with its input `-` a pipe that stays open after
// `input`, and standard output collected; returns the outcome, or status
// -1 when the tool still runs after `seconds` (it is then killed).
Outcome runheld(const fs::path& cwd, const std::vector<std::string>& args, const std::string& input, int seconds) {
  signal(SIGPIPE, SIG_IGN);  // a tool that stops reading fails the write here, not the test
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::abort();
  const pid_t pid = starttool(cwd, args, [&] {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
  });
  close(in[0]);
  close(out[1]);
  std::thread writer([&] {
    if (write(in[1], input.data(), input.size()) < 0) return;
  });
  Outcome o;
  int wstatus = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) o.console.append(buf, static_cast<std::size_t>(n));
  });
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      wstatus = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  writer.join();
  reader.join();
  close(in[1]);  // only now: the tool must not have waited for this
  close(out[0]);
  o.status = wstatus == -1 ? -1 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return o;
}

TEST(Robust, ACtrlZOnAHeldPipeEndsTheInput) {
  // The writer keeps the pipe open after the end mark: the run ends at the
  // Ctrl-Z without waiting for more, in the part read one piece after
  // another and in the part shared out among threads.
  if (!nativerun()) GTEST_SKIP() << "a held pipe needs a native run";
  struct Case {
    const char* name;
    std::string input;
  };
  const Case cases[] = {
      {"one statement", kSnippet + "\x1a"},
      {"one statement, the Ctrl-Z on a line of its own", kSnippet + "\x1a\n"},
      {"30,000 statements", manystatements(30000) + "\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Outcome o = runheld(dir.path, {"-"}, c.input, 10);
    ASSERT_EQ(o.status, 0) << "-1: still waiting after 10 seconds";
    const std::string tail = crlf(kTrailer);
    ASSERT_GE(o.console.size(), tail.size());
    EXPECT_EQ(o.console.substr(o.console.size() - tail.size()), tail);
    EXPECT_EQ(o.console.compare(0, 5, "pre\r\n"), 0);
  }
}

TEST(Robust, SignalsIgnoredFromTheStartStayIgnored) {
  // As under nohup: a hang-up (or an interrupt, as a background job gets
  // them ignored) while the temporary file exists does not end the run.
  if (!nativerun()) GTEST_SKIP() << "signals need a native run";
  signal(SIGPIPE, SIG_IGN);  // a run that ended fails the write here, not the test
  for (int sig : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    writefile(dir / "in.out", kEarlier);
    ASSERT_EQ(mkfifo((dir / "in.qc").c_str(), 0600), 0);
    const pid_t pid = starttool(dir.path, {"in.qc"}, [sig] {
      quietchild();
      signal(sig, SIG_IGN);
    });
    const int fifo = open((dir / "in.qc").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    const std::string input = manystatements(100);
    const std::size_t half = input.size() / 2;
    ASSERT_EQ(write(fifo, input.data(), half), static_cast<ssize_t>(half));
    for (int i = 0; i < 3000 && listing(dir.path).size() < 3; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(listing(dir.path).size(), 3u);  // in.out, in.qc and the temporary file
    kill(pid, sig);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(write(fifo, input.data() + half, input.size() - half), static_cast<ssize_t>(input.size() - half));
    close(fifo);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << wstatus;
    EXPECT_EQ(readfile(dir / "in.out").substr(0, 5), "pre\r\n");
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc"}));
  }
}

// One way of making the output, and what it must give.
struct OutputCase {
  const char* name;
  bool (*can)();                             // whether the case can run here
  const char* why;                           // why it is skipped when it cannot
  std::vector<std::string> args;             // the input is in.qc, in the folder made
  std::function<void(const TempDir&)> make;  // the files before the run
  std::function<void(RunSetup&)> setup;
  int status;
  std::string console;  // after the echo; "*" for any
  std::string errors;
  std::function<void(const TempDir&)> check;  // the files after the run
};

// Runs the cases that can run here; the test ends skipped when some cannot,
// with their reasons.
void runoutputcases(const std::vector<OutputCase>& cases) {
  std::string notrun;
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.can()) {
      notrun += std::string(notrun.empty() ? "not run here: " : "; ") + c.name + ": " + c.why;
      continue;
    }
    TempDir dir;
    writefile(dir / "in.qc", kSnippet);
    c.make(dir);
    RunSetup setup;
    if (c.setup) c.setup(setup);
    Outcome o = runtool(dir.path, c.args, setup);
    EXPECT_EQ(o.status, c.status);
    if (c.console != "*") {
      EXPECT_EQ(o.console, (setup.outputonstdout ? "" : head(c.args)) + c.console);
    }
    EXPECT_EQ(o.errors, anyreason(c.errors));
    EXPECT_EQ(readfile(dir / "in.qc"), kSnippet);
    c.check(dir);
  }
  if (!notrun.empty()) GTEST_SKIP() << notrun;
}

bool always() { return true; }
const char* const kPosix = "needs the host's links, modes or devices, which the Windows build under wine does not see";
const char* const kNative = "needs a native run: a limit, a device or the standard descriptors";
const char* const kRoot = "needs root (to switch user or set another owner) and a native run";
bool posixrun() { return !windowsrun(); }
bool nativeroot() { return nativerun() && asroot(); }

// An output name that is a link: the file it leads to is replaced, the
// links stay; a loop, or no name at all, is refused before the input is
// read.
TEST(Robust, AnOutputNameIsFollowedThroughItsLinks) {
  const std::string opened = "Unable to open output file ";
  const std::vector<OutputCase> cases = {
      {"a chain of two links: the last file replaced, both links stay",
       posixrun,
       kPosix,
       {"-o", "a.out", "in.qc"},
       [](const TempDir& d) {
         writefile(d / "real.qc", "old\n");
         fs::create_symlink("b.out", d / "a.out");
         fs::create_symlink("real.qc", d / "b.out");
       },
       nullptr,
       0,
       counts(1, "a.out"),
       "",
       [](const TempDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "a.out"));
         EXPECT_TRUE(fs::is_symlink(d / "b.out"));
         EXPECT_EQ(readfile(d / "real.qc"), kTidy);
       }},
      {"a relative link in another folder, read from its folder",
       posixrun,
       kPosix,
       {"-o", "sub/w.out", "in.qc"},
       [](const TempDir& d) {
         fs::create_directory(d / "sub");
         writefile(d / "sub" / "kept.qc", "old\n");
         writefile(d / "kept.qc", "not this one\n");
         fs::create_symlink("kept.qc", d / "sub" / "w.out");
       },
       nullptr,
       0,
       counts(1, "sub/w.out"),
       "",
       [](const TempDir& d) {
         EXPECT_EQ(readfile(d / "sub" / "kept.qc"), kTidy);
         EXPECT_EQ(readfile(d / "kept.qc"), "not this one\n");
         EXPECT_TRUE(fs::is_symlink(d / "sub" / "w.out"));
       }},
      {"a loop of links: refused before the read",
       posixrun,
       kPosix,
       {"-o", "loop.out", "in.qc"},
       [](const TempDir& d) {
         fs::create_symlink("loop2.out", d / "loop.out");
         fs::create_symlink("loop.out", d / "loop2.out");
       },
       nullptr,
       1,
       opened + "loop.out.\n\n",
       "traksort: loop.out: Too many levels of symbolic links\n",
       [](const TempDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "loop.out"));
         EXPECT_EQ(listing(d.path), (std::vector<std::string>{"in.qc", "loop.out", "loop2.out"}));
       }},
      {"an empty name: refused before the read",
       always,
       "",
       {"-o", "", "in.qc"},
       [](const TempDir&) {},
       nullptr,
       1,
       opened + ".\n\n",
       "traksort: : No such file or directory\n",
       [](const TempDir& d) { EXPECT_EQ(listing(d.path), (std::vector<std::string>{"in.qc"})); }},
  };
  runoutputcases(cases);
}

// A name as long as the folder takes leaves no room for the temporary
// file's usual name: a shorter one is made, and the output is still
// replaced whole, or left as it was.
TEST(Robust, AnOutputNameOfAnyLengthIsReplacedWhole) {
  // With ".out", 255 bytes: no ".NAME.XXXXXX" fits beside it.
  const std::string longout = std::string(251, 'n') + ".out";
  const std::vector<OutputCase> cases = {
      {"a file name of 255 bytes: the temporary's name is cut short",
       always,
       "",
       {"-o", longout, "in.qc"},
       [](const TempDir&) {},
       nullptr,
       0,
       counts(1, longout),
       "",
       [longout](const TempDir& d) {
         EXPECT_EQ(readfile(d / longout), kTidy);
         EXPECT_EQ(listing(d.path), (std::vector<std::string>{"in.qc", longout}));
       }},
      {"a file name of 255 bytes that exists: replaced, not written in place",
       posixrun,
       kPosix,
       {"-o", longout, "in.qc"},
       [longout](const TempDir& d) {
         writefile(d / longout, kEarlier);
         fs::create_hard_link(d / longout, d / "link");
       },
       nullptr,
       0,
       counts(1, longout),
       "",
       [longout](const TempDir& d) {
         EXPECT_EQ(readfile(d / longout), kTidy);
         EXPECT_EQ(readfile(d / "link"), kEarlier);  // a new file took the name
         EXPECT_EQ(listing(d.path), (std::vector<std::string>{"in.qc", "link", longout}));
       }},
      {"a file name of 255 bytes, a file-size limit: the earlier output stays",
       nativerun,
       kNative,
       {"-o", longout, "big.qc"},
       [longout](const TempDir& d) {
         writefile(d / longout, kEarlier);
         writefile(d / "big.qc", manystatements(2000));
       },
       [](RunSetup& s) {
         s.inchild = [] {
           rlimit r{4096, 4096};
           setrlimit(RLIMIT_FSIZE, &r);
         };
       },
       1,
       "\n2000 waypoints read.  Sorting...\nUnable to write output file " + longout + ".\n\n",
       "traksort: " + longout + ": File too large\n",
       [longout](const TempDir& d) {
         EXPECT_EQ(readfile(d / longout), kEarlier);
         EXPECT_EQ(listing(d.path), (std::vector<std::string>{"big.qc", "in.qc", longout}));
       }},
  };
  runoutputcases(cases);
}

// The new file takes the mode (and, where the system allows, the owner
// and group) of the one it replaces; set-ID bits only with both kept.
TEST(Robust, TheReplacedOutputKeepsItsOwnerGroupAndMode) {
  const std::string opened = "Unable to open output file ";
  const std::vector<OutputCase> cases = {
      {"a new file gets the mode the umask leaves",
       posixrun,
       kPosix,
       {"in.qc"},
       [](const TempDir&) {},
       [](RunSetup& s) { s.inchild = [] { umask(027); }; },
       0,
       counts(1, "in.out"),
       "",
       [](const TempDir& d) { EXPECT_EQ(statof(d / "in.out").st_mode & 07777, 0640u); }},
      {"setgid and sticky bits kept",
       posixrun,
       kPosix,
       {"in.qc"},
       [](const TempDir& d) {
         writefile(d / "in.out", kEarlier);
         chmod((d / "in.out").c_str(), 03750);
       },
       nullptr,
       0,
       counts(1, "in.out"),
       "",
       [](const TempDir& d) {
         EXPECT_EQ(statof(d / "in.out").st_mode & 07777, 03750u);
         EXPECT_EQ(readfile(d / "in.out"), kTidy);
       }},
      {"as root, another user's set-user-ID file keeps its owner, group and mode",
       nativeroot,
       kRoot,
       {"in.qc"},
       [](const TempDir& d) {
         writefile(d / "in.out", kEarlier);
         EXPECT_EQ(chown((d / "in.out").c_str(), kNobody, kNobody), 0);
         chmod((d / "in.out").c_str(), 04755);
       },
       nullptr,
       0,
       counts(1, "in.out"),
       "",
       [](const TempDir& d) {
         const struct stat st = statof(d / "in.out");
         EXPECT_EQ(st.st_uid, kNobody);
         EXPECT_EQ(st.st_gid, kNobody);
         EXPECT_EQ(st.st_mode & 07777, 04755u);
         EXPECT_EQ(readfile(d / "in.out"), kTidy);
       }},
      {"a group that cannot be kept: no set-ID bits",
       nobodycanrun,
       kNobodyCannotRun,
       {"-o", "w/in.out", "in.qc"},
       [](const TempDir& d) {
         const fs::path w = reachable(d, "w", 0777);
         writefile(w / "in.out", kEarlier);
         EXPECT_EQ(chown((w / "in.out").c_str(), kNobody, 0), 0);
         chmod((w / "in.out").c_str(), 06755);
         chmod((d / "in.qc").c_str(), 0644);
       },
       runasnobody,
       0,
       counts(1, "w/in.out"),
       "",
       [](const TempDir& d) {
         const struct stat st = statof(d / "w" / "in.out");
         EXPECT_EQ(st.st_uid, kNobody);
         EXPECT_EQ(st.st_gid, kNobody);
         EXPECT_EQ(st.st_mode & 07777, 0755u);
       }},
      {"a group that cannot be kept: it may do no more than others",
       nobodycanrun,
       kNobodyCannotRun,
       {"-o", "w/in.out", "in.qc"},
       [](const TempDir& d) {
         const fs::path w = reachable(d, "w", 0777);
         writefile(w / "in.out", kEarlier);
         EXPECT_EQ(chown((w / "in.out").c_str(), kNobody, 0), 0);
         chmod((w / "in.out").c_str(), 0664);
         chmod((d / "in.qc").c_str(), 0644);
       },
       runasnobody,
       0,
       counts(1, "w/in.out"),
       "",
       [](const TempDir& d) {
         const struct stat st = statof(d / "w" / "in.out");
         EXPECT_EQ(st.st_gid, kNobody);
         EXPECT_EQ(st.st_mode & 07777, 0644u);
       }},
      {"a read-only output of the user's own, not root: refused",
       nobodycanrun,
       kNobodyCannotRun,
       {"-o", "w/in.out", "in.qc"},
       [](const TempDir& d) {
         const fs::path w = reachable(d, "w", 0777);
         writefile(w / "in.out", kEarlier);
         EXPECT_EQ(chown((w / "in.out").c_str(), kNobody, kNobody), 0);
         chmod((w / "in.out").c_str(), 0444);
         chmod((d / "in.qc").c_str(), 0644);
       },
       runasnobody,
       1,
       opened + "w/in.out.\n\n",
       "traksort: w/in.out: Permission denied\n",
       [](const TempDir& d) { EXPECT_EQ(readfile(d / "w" / "in.out"), kEarlier); }},
  };
  runoutputcases(cases);
}

// Where a new file cannot take the output's name (a sticky folder and
// another user's file, a folder the user may not create files in), the
// output is written in place; where it can, it is replaced.
TEST(Robust, WhereTheRenameCannotReplaceTheOutputItIsWrittenInPlace) {
  const std::vector<OutputCase> cases = {
      {"a sticky folder and another user's file: written in place",
       nobodycanrun,
       kNobodyCannotRun,
       {"-o", "t/in.out", "in.qc"},
       [](const TempDir& d) {
         const fs::path t = reachable(d, "t", 01777);
         writefile(t / "in.out", kEarlier);
         chmod((t / "in.out").c_str(), 0666);
         chmod((d / "in.qc").c_str(), 0644);
       },
       runasnobody,
       0,
       counts(1, "t/in.out"),
       "",
       [](const TempDir& d) {
         const struct stat st = statof(d / "t" / "in.out");
         EXPECT_EQ(st.st_uid, 0u);
         EXPECT_EQ(readfile(d / "t" / "in.out"), kTidy);
         EXPECT_EQ(listing(d / "t"), (std::vector<std::string>{"in.out"}));
       }},
      // Root may rename over any file: replaced, as anywhere else.
      {"as root, another user's sticky folder and file: replaced",
       nativeroot,
       kRoot,
       {"-o", "t/in.out", "in.qc"},
       [](const TempDir& d) {
         const fs::path t = reachable(d, "t", 01777);
         EXPECT_EQ(chown(t.c_str(), kNobody, kNobody), 0);
         writefile(t / "in.out", kEarlier);
         EXPECT_EQ(chown((t / "in.out").c_str(), kNobody, kNobody), 0);
         fs::create_hard_link(t / "in.out", d / "link");
       },
       nullptr,
       0,
       counts(1, "t/in.out"),
       "",
       [](const TempDir& d) {
         EXPECT_EQ(readfile(d / "t" / "in.out"), kTidy);
         EXPECT_EQ(readfile(d / "link"), kEarlier);  // a new file took the name
         EXPECT_EQ(statof(d / "t" / "in.out").st_uid, kNobody);
         EXPECT_EQ(listing(d / "t"), (std::vector<std::string>{"in.out"}));
       }},
      {"a folder in which the user may not create a file: written in place",
       nobodycanrun,
       kNobodyCannotRun,
       {"-o", "r/in.out", "in.qc"},
       [](const TempDir& d) {
         const fs::path r = reachable(d, "r", 0755);
         writefile(r / "in.out", kEarlier);
         EXPECT_EQ(chown((r / "in.out").c_str(), kNobody, kNobody), 0);
         chmod((d / "in.qc").c_str(), 0644);
       },
       runasnobody,
       0,
       counts(1, "r/in.out"),
       "",
       [](const TempDir& d) {
         EXPECT_EQ(readfile(d / "r" / "in.out"), kTidy);
         EXPECT_EQ(listing(d / "r"), (std::vector<std::string>{"in.out"}));
       }},
  };
  runoutputcases(cases);
}

// A name that leads to standard output, a pipe or the file standard
// output is open on is written directly, never replaced.
TEST(Robust, AnOutputThatIsADeviceIsWrittenDirectly) {
  const std::vector<OutputCase> cases = {
      {"/dev/stdout onto a pipe: the output on standard output",
       posixrun,
       kPosix,
       {"-o", "/dev/stdout", "in.qc"},
       [](const TempDir&) {},
       [](RunSetup& s) { s.outputonstdout = true; },
       0,
       kTidy,
       "",
       [](const TempDir& d) { EXPECT_EQ(listing(d.path), (std::vector<std::string>{"in.qc"})); }},
      {"/dev/stderr onto a pipe: written directly",
       posixrun,
       kPosix,
       {"-o", "/dev/stderr", "in.qc"},
       [](const TempDir&) {},
       nullptr,
       0,
       counts(1, "/dev/stderr"),
       kTidy,
       [](const TempDir& d) { EXPECT_EQ(listing(d.path), (std::vector<std::string>{"in.qc"})); }},
      {"/dev/stdout onto a file: that file written, not replaced",
       nativerun,
       kNative,
       {"-o", "/dev/stdout", "in.qc"},
       [](const TempDir& d) {
         writefile(d / "f", "");
         fs::create_hard_link(d / "f", d / "g");
       },
       [](RunSetup& s) { s.stdoutfile = "f"; },
       0,
       "*",
       "",
       [](const TempDir& d) {
         EXPECT_EQ(readfile(d / "f"), kTidy);
         EXPECT_EQ(readfile(d / "g"), kTidy);  // the same file
       }},
  };
  runoutputcases(cases);
}

TEST(Robust, NoRoomOrAModeThatCannotBeSetLeavesTheEarlierOutput) {
  // Where the temporary file cannot be made for lack of room, the earlier
  // output stays and the run fails before the read; a mode that cannot be
  // set fails the write. An inode-less file system where one can be
  // mounted, else an injected failure.
  if (!nativerun()) GTEST_SKIP() << "needs a native run";
  std::string notrun;
  {
    SCOPED_TRACE("a file system without a free inode");
    TempDir dir;
    writefile(dir / "in.qc", kSnippet);
    const fs::path mnt = dir / "mnt";
    fs::create_directory(mnt);
    if (mount("traksort-test", mnt.c_str(), "tmpfs", 0, "nr_inodes=3,size=1m") != 0) {
      notrun = "not run here: a file system without a free inode: no tmpfs can be mounted (needs root)";
    } else {
      writefile(mnt / "in.out", kEarlier);
      for (int i = 0; i < 10; ++i) writefile(mnt / ("f" + std::to_string(i)), "");  // until no inode is left
      Outcome o = runtool(dir.path, {"-o", "mnt/in.out", "in.qc"});
      const std::string earlier = readfile(mnt / "in.out");
      umount(mnt.c_str());
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.console, head({"-o", "mnt/in.out", "in.qc"}) + "Unable to open output file mnt/in.out.\n\n");
      EXPECT_EQ(o.errors, "traksort: mnt/in.out: No space left on device\n");
      EXPECT_EQ(earlier, kEarlier);
    }
  }
#if defined(FAILINGCALLS)
  struct Case {
    const char* name;
    const char* variable;
    std::string console;
    std::string errors;
  };
  const Case cases[] = {
      {"no room for the temporary file", "TRAKSORT_TEST_FAIL_MKSTEMP=28", "Unable to open output file in.out.\n\n",
       "traksort: in.out: No space left on device\n"},
      {"no quota for the temporary file", "TRAKSORT_TEST_FAIL_MKSTEMP=122", "Unable to open output file in.out.\n\n",
       "traksort: in.out: Disk quota exceeded\n"},
      {"a mode that cannot be set", "TRAKSORT_TEST_FAIL_FCHMOD=1",
       "\n1 waypoints read.  Sorting...\nUnable to write output file in.out.\n\n",
       "traksort: in.out: Operation not permitted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "in.qc", kSnippet);
    writefile(dir / "in.out", kEarlier);
    RunSetup setup;
    const std::string variable = c.variable;
    setup.inchild = [variable] {
      putenv(const_cast<char*>(variable.c_str()));
      setenv("LD_PRELOAD", FAILINGCALLS, 1);
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    };
    Outcome o = runtool(dir.path, {"in.qc"}, setup);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, head({"in.qc"}) + c.console);
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(readfile(dir / "in.out"), kEarlier);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc"}));
  }
#endif
  if (!notrun.empty()) GTEST_SKIP() << notrun;
}

TEST(Robust, AnAppendOnlyOrImmutableOutputIsRefusedBeforeTheRead) {
  // No rename can replace such a file, nor can it be emptied: the run says
  // so before it reads the input, and the file stays as it was.
#if defined(__linux__) && defined(FS_IOC_SETFLAGS)
  if (!nativeroot()) GTEST_SKIP() << "marking a file append-only or immutable needs root";
  for (auto [name, flag] : {std::pair{"append-only", FS_APPEND_FL}, std::pair{"immutable", FS_IMMUTABLE_FL}}) {
    SCOPED_TRACE(name);
    TempDir dir;
    writefile(dir / "in.qc", kSnippet);
    writefile(dir / "in.out", kEarlier);
    const int fd = open((dir / "in.out").c_str(), O_RDONLY);
    int flags = 0;
    if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= flag, ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
      if (fd >= 0) close(fd);
      GTEST_SKIP() << "this file system has no " << name << " files";
    }
    Outcome o = runtool(dir.path, {"in.qc"});
    flags &= ~flag;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, head({"in.qc"}) + "Unable to open output file in.out.\n\n");
    EXPECT_EQ(o.errors, "traksort: in.out: Operation not permitted\n");
    EXPECT_EQ(readfile(dir / "in.out"), kEarlier);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"in.out", "in.qc"}));
  }
#else
  GTEST_SKIP() << "append-only and immutable files are Linux's";
#endif
}

TEST(Robust, AFifoWithAReaderIsWrittenDirectly) {
  if (!nativerun()) GTEST_SKIP() << "a FIFO needs a native run";
  TempDir dir;
  writefile(dir / "in.qc", kSnippet);
  ASSERT_EQ(mkfifo((dir / "in.out").c_str(), 0600), 0);
  // The reader waits at most 10 seconds for the text, so that a FIFO
  // replaced by a file fails the test instead of holding it.
  std::string got;
  const int fifo = open((dir / "in.out").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  std::thread reader([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      pollfd p = {fifo, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fifo, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 && !got.empty()) {
        break;  // the writer closed it
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    close(fifo);
  });
  Outcome o = runtool(dir.path, {"in.qc"});
  reader.join();
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, head({"in.qc"}) + counts(1, "in.out"));
  EXPECT_EQ(got, kTidy);
  EXPECT_TRUE(fs::is_fifo(dir / "in.out"));
}

TEST(Robust, OneThreadsMemoryIsEnough) {
  // Under a limit of address space that the run fits in on one thread, the
  // threads of the read and the ordering do not make it fail: from the
  // least limit (in steps of 4 MiB) at which a run on one processor gives
  // the whole output, every limit up to 40 MiB above it gives it too.
  if (!memorylimitable()) GTEST_SKIP() << "a memory limit needs a native run without the sanitizers";
#if defined(FAILINGCALLS)
  TempDir dir;
  std::string input = "pre\n";
  for (int i = 0; i < 520000; ++i) {
    input += "\t\tSpawnWaypointNum('" + std::to_string(i) + ".5 -2 3', " + std::to_string(i % 4) + ", " +
             std::to_string((i * 7919LL) % 1000003) + ", 0);\n";
  }
  writefile(dir / "in.qc", input);
  ASSERT_EQ(runtool(dir.path, {"-q", "-o", "free.out", "in.qc"}).status, 0);
  const std::string want = readfile(dir / "free.out");
  // The limits of address space and of data (which counts the allocator's
  // mappings).
  for (const int resource : {static_cast<int>(RLIMIT_AS), static_cast<int>(RLIMIT_DATA)}) {
    SCOPED_TRACE(resource == RLIMIT_AS ? "address space" : "data");
    auto limited = [&](rlim_t mib, bool oneprocessor) {
      RunSetup setup;
      setup.inchild = [mib, oneprocessor, resource] {
        if (oneprocessor) {
          setenv("TRAKSORT_TEST_NPROCS", "1", 1);
          setenv("LD_PRELOAD", FAILINGCALLS, 1);
        }
        rlimit r{mib << 20, mib << 20};
        setrlimit(static_cast<decltype(RLIMIT_AS)>(resource), &r);
      };
      fs::remove(dir / "in.out");
      Outcome o = runtool(dir.path, {"-q", "in.qc"}, setup);
      return o.status == 0 && o.errors.empty() && readfile(dir / "in.out") == want;
    };
    rlim_t one = 16;
    while (one < 1024 && !limited(one, true)) one += 4;
    ASSERT_LT(one, 1024u) << "no limit below 1 GiB fits the run on one processor";
    for (rlim_t mib = one; mib <= one + 40; mib += 4) {
      SCOPED_TRACE(std::to_string(mib) + " MiB, one processor from " + std::to_string(one) + " MiB");
      EXPECT_TRUE(limited(mib, false));
    }
  }
#else
  GTEST_SKIP() << "a run on one processor needs the preloaded library of these tests";
#endif
}

TEST(Robust, NamesWithControlCharactersAreEscaped) {
  // No name can forge a line on standard error or reach the terminal as an
  // escape sequence; standard output keeps the name as given.
  if (windowsrun()) GTEST_SKIP() << "Windows names hold no control characters";
  struct Case {
    const char* name;
    std::string input;  // made when the file should exist
    std::vector<std::string> args;
    std::string console;  // after the echo
    std::string errors;   // standard error, or how it begins with `begins`
    bool begins = false;
  };
  const std::string nl = "ways\nx.qc";
  const std::string esc = "w\x1b[31m.qc";
  const Case cases[] = {
      {"a line end in the input name, before :LINE:",
       kWarned,
       {nl},
       counts(1, "ways\nx.out"),
       "ways\\nx.qc:2" + kWarning},
      {"an escape sequence in a missing input's name",
       "",
       {esc},
       "Unable to open input file " + esc + ".\n\n",
       "traksort: w\\x1b[31m.qc: No such file or directory\n"},
      // A carriage return would take the line back to its start; bytes
      // that encode a UTF-16 surrogate are no character a terminal shows.
      {"a carriage return and a vertical tab in a missing input's name",
       "",
       {"w\r\v.qc"},
       "Unable to open input file w\r\v.qc.\n\n",
       "traksort: w\\r\\x0b.qc: No such file or directory\n"},
      {"a surrogate encoded in a missing input's name",
       "",
       {"w\xed\xa0\x80.qc"},
       "Unable to open input file w\xed\xa0\x80.qc.\n\n",
       "traksort: w\\xed\\xa0\\x80.qc: No such file or directory\n"},
      {"a tab and a bell in the increment word",
       kSnippet,
       {"in.qc", "\tx\x07"},
       "*",
       "traksort: warning: increment '\\tx\\x07' is not a number; not renumbering\n"},
      {"an escape sequence in an unknown option",
       kSnippet,
       {"-\x1b[2J", "in.qc"},
       "*",
       "traksort: unknown option '-\\x1b'\nTry 'traksort --help'.\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "in.qc", kSnippet);
    if (!c.input.empty() && c.args[0] != "in.qc") writefile(dir / c.args[0], c.input);
    Outcome o = runtool(dir.path, c.args);
    if (c.console != "*") {
      EXPECT_EQ(o.console, head(c.args) + c.console);
    }
    EXPECT_EQ(c.begins ? o.errors.substr(0, c.errors.size()) : o.errors, c.errors);
  }
}

}  // namespace
